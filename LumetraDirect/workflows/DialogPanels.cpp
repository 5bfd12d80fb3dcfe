#include "LumetraDirect/workflows/Panels.h"

#include <QCoreApplication>
#include <QFileDialog>

namespace lumetra::app {

namespace {

class DialogPanels : public Panels {
public:
    QStringList openFiles(QWidget* parent, bool multiple) override {
        QFileDialog dialog(parent);
        dialog.setFileMode(multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
        dialog.setNameFilter(
            QCoreApplication::translate("Lumetra", "SPSS and Stata data (*.sav *.zsav *.dta)"));
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
    }

    std::optional<QString> saveFile(QWidget* parent, const QString& suggestedName,
                                    TableFormat format) override {
        QFileDialog dialog(parent);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        const QString extension = QString::fromStdString(std::string(rawValue(format)));
        dialog.setNameFilter(QString::fromStdString(upperCaseName(format)) + " (*." + extension +
                             ")");
        dialog.setDefaultSuffix(extension);
        dialog.selectFile(suggestedName);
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
};

} // namespace

std::unique_ptr<Panels> makeDialogPanels() {
    return std::make_unique<DialogPanels>();
}

} // namespace lumetra::app
