/*
 * Asks the user through modal Qt dialogs and hands the answers back as plain values. Each method
 * builds its dialog, blocks until it is closed and returns; nothing is kept between calls. A
 * cancelled question gives an empty list, an empty optional or false, so callers need to test only
 * for that. The dialogs do no work on files or tables themselves. Callers reach the class only
 * through makeDialogPanels, as a Panels.
 */
#include "LumetraDirect/workflows/Panels.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <algorithm>
#include <climits>

namespace lumetra::app {

namespace {

class DialogPanels : public Panels {
public:
    // multiple decides whether several files can be picked; either way only existing files are
    // accepted, and the answer is a list.
    QStringList openFiles(QWidget* parent, bool multiple) override {
        QFileDialog dialog(parent);
        dialog.setFileMode(multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
        // The format is told by a file's first bytes, so any file may be tried.
        dialog.setNameFilters({
            QCoreApplication::translate(
                "Lumetra", "Statistical data files (*.sav *.zsav *.por *.dta *.sas7bdat *.xpt)"),
            QCoreApplication::translate("Lumetra", "SPSS data files (*.sav *.zsav *.por)"),
            QCoreApplication::translate("Lumetra", "Stata data files (*.dta)"),
            QCoreApplication::translate("Lumetra", "SAS data files (*.sas7bdat *.xpt)"),
            QCoreApplication::translate("Lumetra", "All files (*)"),
        });
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
    }

    std::optional<QString> saveFile(QWidget* parent, const QString& suggestedName,
                                    TableFormat format) override {
        QFileDialog dialog(parent);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // The format's raw value serves as both filter pattern and default suffix. If it is "csv",
        // the name "survey" typed without an extension comes back as "survey.csv".
        const QString extension = QString::fromStdString(std::string(rawValue(format)));
        dialog.setNameFilter(QString::fromStdString(upperCaseName(format)) + " (*." + extension +
                             ")");
        dialog.setDefaultSuffix(extension);
        dialog.selectFile(suggestedName);
        // The list is tested as well as the answer, because front() on an empty list is undefined.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
            return std::nullopt;
        }
        return dialog.selectedFiles().front();
    }

    std::optional<QString> chooseFolder(QWidget* parent) override {
        QFileDialog dialog(parent);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true); // new folders can be made in it
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
            return std::nullopt;
        }
        return dialog.selectedFiles().front();
    }

    std::optional<QString> chooseEncoding(QWidget* parent, const QStringList& encodings,
                                          const QString& current) override {
        bool accepted = false;
        // indexOf gives -1 when the current encoding is not in the list, and max turns that into
        // 0, so the first entry is preselected. The false makes the list read-only, so the answer
        // is one of encodings.
        const QString choice = QInputDialog::getItem(
            parent, translated("Reopen with Encoding"),
            translated("Read the file\u2019s texts as:"), encodings,
            std::max(0, static_cast<int>(encodings.indexOf(current))), false, &accepted);
        return accepted ? std::optional<QString>(choice) : std::nullopt;
    }

    // rowCount must be at least 1, or the range from 1 to the maximum would be empty. The answer
    // counts from 1.
    std::optional<std::int64_t> askRowNumber(QWidget* parent, std::int64_t rowCount) override {
        bool accepted = false;
        // The input dialog works with int, so the limit is cut before the cast: 3,000,000,000 rows
        // give a maximum of 2,147,483,647, while the label still shows the full count.
        const int maximum = static_cast<int>(std::min<std::int64_t>(rowCount, INT_MAX));
        const int row =
            QInputDialog::getInt(parent, translated("Go to Row"),
                                 translated("Row (1 to %1):").arg(QLocale().toString(rowCount)), 1,
                                 1, maximum, 1, &accepted);
        return accepted ? std::optional<std::int64_t>(row) : std::nullopt;
    }

    std::optional<QString> askFindText(QWidget* parent, const QString& variableName,
                                       const QString& previous) override {
        bool accepted = false;
        const QString text = QInputDialog::getText(
            parent, translated("Find Value"),
            translated("Find in \u201C%1\u201D, as its cells show:").arg(variableName),
            QLineEdit::Normal, previous, &accepted);
        // Accepting an empty field counts as cancelling, so a caller never gets an empty text to
        // search for.
        return accepted && !text.isEmpty() ? std::optional<QString>(text) : std::nullopt;
    }

    bool confirmStopWork(QWidget* parent, const QString& question) override {
        QMessageBox box(QMessageBox::Warning, translated("Lumetra"), question,
                        QMessageBox::NoButton, parent);
        QPushButton* stop = box.addButton(translated("Stop and Close"), QMessageBox::AcceptRole);
        QPushButton* keep = box.addButton(translated("Keep Working"), QMessageBox::RejectRole);
        // Enter, Escape and closing the box all choose to keep working; stopping takes a
        // deliberate choice of the other button.
        box.setDefaultButton(keep);
        box.setEscapeButton(keep);
        box.exec();
        // The buttons are compared by pointer while box, which owns them, is still alive.
        return box.clickedButton() == stop;
    }

private:
    // Names the translation context by hand, the same one the file filters use, so these texts are
    // looked up together.
    static QString translated(const char* text) {
        return QCoreApplication::translate("Lumetra", text);
    }
};

} // namespace

// The caller owns the result and sees only the interface, so another Panels can take its place in
// the window's constructor.
std::unique_ptr<Panels> makeDialogPanels() {
    return std::make_unique<DialogPanels>();
}

} // namespace lumetra::app
