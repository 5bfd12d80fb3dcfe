#pragma once

#include "LumetraCore/export/TableFormat.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace lumetra::app {

// The file panels and short questions a window asks the user through; tests put their own
// answers in their place. An empty answer means the user cancelled.
class Panels {
public:
    virtual ~Panels() = default;
    // SPSS, Stata and SAS data files; one, or several when `multiple`.
    virtual QStringList openFiles(QWidget* parent, bool multiple) = 0;
    // Where to save an export, suggesting "name.ext".
    virtual std::optional<QString> saveFile(QWidget* parent, const QString& suggestedName,
                                            TableFormat format) = 0;
    // Where to save a codebook (an HTML page), suggesting "name-codebook.html".
    virtual std::optional<QString> saveCodebook(QWidget* parent, const QString& suggestedName) = 0;
    // A SAS format catalog (.sas7bcat) to take a SAS table's value labels from.
    virtual std::optional<QString> chooseCatalog(QWidget* parent) = 0;
    // A folder to put a batch conversion in.
    virtual std::optional<QString> chooseFolder(QWidget* parent) = 0;
    // One of encodings (iconv names), to read a file's texts in.
    virtual std::optional<QString> chooseEncoding(QWidget* parent, const QStringList& encodings,
                                                  const QString& current) = 0;
    // A row number from 1 to rowCount.
    virtual std::optional<std::int64_t> askRowNumber(QWidget* parent, std::int64_t rowCount) = 0;
    // What to find in the variable's cells.
    virtual std::optional<QString> askFindText(QWidget* parent, const QString& variableName,
                                               const QString& previous) = 0;
    // Whether to stop the running work (question says which) and close: true to stop and close,
    // false to keep working. The panel hands `whenWorkEnds` a function that takes the question
    // away: work that ends on its own while the question is up leaves nothing to ask.
    using Dismissal = std::function<void()>;
    virtual bool confirmStopWork(QWidget* parent, const QString& question,
                                 const std::function<void(Dismissal)>& whenWorkEnds) = 0;
    // What an SPSS, Stata, SAS transport or Parquet file written could not hold as the table has
    // it: a heading and one change a line, in a window the user can copy the list from.
    virtual void showConversionReport(QWidget* parent, const QString& heading,
                                      const QString& changes) = 0;
};

// The platform's file dialogs.
std::unique_ptr<Panels> makeDialogPanels();

} // namespace lumetra::app
