#pragma once

#include "LumetraCore/export/TableFormat.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class QWidget;

namespace lumetra::app {

// The file panels a window asks the user through; tests put their own answers in their place.
// An empty answer means the user cancelled.
class Panels {
public:
    virtual ~Panels() = default;
    // SPSS (.sav, .zsav) and Stata (.dta) files; one, or several when `multiple`.
    virtual QStringList openFiles(QWidget* parent, bool multiple) = 0;
    // Where to save an export, suggesting "name.ext".
    virtual std::optional<QString> saveFile(QWidget* parent, const QString& suggestedName,
                                            TableFormat format) = 0;
    // A folder to put a batch conversion in.
    virtual std::optional<QString> chooseFolder(QWidget* parent) = 0;
};

// The platform's file dialogs.
std::unique_ptr<Panels> makeDialogPanels();

} // namespace lumetra::app
