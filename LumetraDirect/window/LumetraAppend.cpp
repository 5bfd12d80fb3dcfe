// The window's side of stacking files: asking for them, the plan's dialog, and where the result
// goes (the window, or a file the user names).
#include "LumetraCore/append/StackedTable.h"
#include "LumetraDirect/window/AppendDialog.h"
#include "LumetraDirect/window/Lumetra.h"

namespace lumetra::app {

AppendDialog* Lumetra::appendShown() const {
    return appendDialog.data();
}

void Lumetra::appendFiles() {
    if (!tableSession.admits(Intent::append)) {
        return;
    }
    QStringList chosen = panels->openFiles(this, true);
    if (chosen.isEmpty()) {
        return;
    }
    // In the order chosen; the plan's dialog can change it.
    std::vector<std::filesystem::path> files;
    for (const QString& file : chosen) {
        files.emplace_back(file.toStdString());
    }
    tableSession.planAppend(files);
}

void Lumetra::showAppendPlan(const std::vector<std::filesystem::path>& files,
                             std::shared_ptr<const std::vector<AppendSource>> sources) {
    if (appendDialog) {
        appendDialog->close();
    }
    auto* dialog = new AppendDialog(files, std::move(sources), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    appendDialog = dialog;
    connect(dialog, &AppendDialog::openRequested, this, [this, dialog] {
        tableSession.openAppended(dialog->files(), dialog->planFor(std::nullopt));
    });
    connect(dialog, &AppendDialog::writeRequested, this, [this, dialog](TableFormat format) {
        const QString suggested =
            QStringLiteral("appended.") + QString::fromUtf8(rawValue(format).data());
        const auto destination = panels->saveFile(dialog, suggested, format);
        if (!destination) {
            return;
        }
        // A name whose extension names another format says what was meant, as an export's.
        const std::filesystem::path path = destination->toStdString();
        const std::string extension =
            QString::fromStdString(path.extension().string()).toLower().toStdString();
        const TableFormat written =
            (extension.size() > 1 ? tableFormatFromRawValue(extension.substr(1)) : std::nullopt)
                .value_or(format);
        const std::vector<std::filesystem::path> files = dialog->files();
        // Over one of the files is refused while the plan is still up, its choices kept.
        try {
            refuseStackingOntoSource(path, files);
        } catch (const std::exception& error) {
            tableSession.fail(QString::fromStdString(error.what()));
            return;
        }
        const AppendPlan plan = dialog->planFor(written);
        dialog->accept();
        tableSession.appendInto(files, plan, written, path);
    });
    dialog->show();
}

} // namespace lumetra::app
