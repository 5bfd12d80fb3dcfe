#pragma once

#include "LumetraCore/append/AppendPlan.h"
#include "LumetraCore/export/TableFormat.h"

#include <QDialog>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace lumetra::app {

// File ▸ Append Files…: the plan of stacking the files chosen (their variables, where each comes
// from, every conflict and what is done about it), shown before a row is read, with the choices
// that change it: a variable telling each row's file, and numbers made texts where a name holds
// both. Then the stacked table opens in the window, or is written to a file.
class AppendDialog : public QDialog {
    Q_OBJECT
public:
    AppendDialog(std::vector<std::filesystem::path> files,
                 std::shared_ptr<const std::vector<AppendSource>> sources, QWidget* parent);

    // The files in the order the user left them in: the first gives each variable's dictionary.
    const std::vector<std::filesystem::path>& files() const { return chosenFiles; }
    // Moves the file at `row` one place up (-1) or down (+1).
    void moveFile(int row, int step);
    // The plan as the chosen options and the target make it: a format, or the window (none).
    AppendPlan planFor(std::optional<TableFormat> target) const;
    TableFormat chosenFormat() const;

    // For tests.
    QString planShown() const;
    QPushButton& openButton() { return *openResult; }
    QPushButton& writeButton() { return *writeResult; }
    QCheckBox& textWinsBox() { return *textWins; }
    QCheckBox& sourceBox() { return *addSource; }
    QListWidget& fileList() { return *fileOrder; }

signals:
    void openRequested();
    void writeRequested(TableFormat format);

private:
    void replan();

    void showFiles();

    std::vector<std::filesystem::path> chosenFiles;
    std::vector<AppendSource> sources; // in the files' order
    QListWidget* fileOrder;
    QPushButton* moveUp;
    QPushButton* moveDown;
    QLabel* heading;
    QPlainTextEdit* planText;
    QLabel* refusal;
    QCheckBox* addSource;
    QLineEdit* sourceName;
    QCheckBox* textWins;
    QComboBox* format;
    QPushButton* openResult;
    QPushButton* writeResult;
};

} // namespace lumetra::app
