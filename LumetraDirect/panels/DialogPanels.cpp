/*
 * Puts a window's questions to the user in modal Qt dialogs and hands the answers back as plain
 * values. Each call builds its dialog on the stack, blocks in exec() until the user is done and
 * reads the answer before the dialog goes, so nothing carries over from one call to the next. The
 * single-path choosers share one pattern: mode and filter first, then exec(), then the first
 * selected path, or nothing on cancelling. Callers reach the dialogs through makeDialogPanels()
 * and the Panels interface alone.
 */
#include "LumetraCore/model/SourceFormat.h"
#include "LumetraDirect/panels/Panels.h"
#include "LumetraDirect/widgets/TitleRoom.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>

namespace lumetra::app {

namespace {

// "Statistical data files (*.sav … *.xpt)", then each package's ("SPSS data files (*.sav *.zsav
// *.por)"), then "All files (*)".
QStringList dataFileFilters() {
    QStringList every;
    QStringList filters;
    for (const PackageFiles& files : dataFilePackages()) {
        QStringList patterns;
        for (std::string_view extension : files.extensions) {
            // An empty extension would become the bare pattern "*", which lets any file through
            // the filter.
            if (!extension.empty()) {
                patterns.push_back("*" + QString::fromUtf8(extension));
            }
        }
        every += patterns;
        filters.push_back(QCoreApplication::translate("Lumetra", "%1 data files (%2)")
                              .arg(QString::fromUtf8(files.package), patterns.join(' ')));
    }
    // Built last, since it needs the patterns of all packages, but put first: the dialog starts
    // with the first filter in the list.
    filters.push_front(
        QCoreApplication::translate("Lumetra", "Statistical data files (%1)").arg(every.join(' ')));
    filters.push_back(QCoreApplication::translate("Lumetra", "All files (*)"));
    return filters;
}

class DialogPanels : public Panels {
public:
    QStringList openFiles(QWidget* parent, bool multiple) override {
        QFileDialog dialog(parent);
        dialog.setFileMode(multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
        // The format is told by a file's first bytes, so any file may be tried.
        dialog.setNameFilters(dataFileFilters());
        // The result code decides, not the list: selectedFiles() can hold the current path though
        // nothing was chosen.
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
    }

    std::optional<QString> saveFile(QWidget* parent, const QString& suggestedName,
                                    TableFormat format) override {
        QFileDialog dialog(parent);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // AnyFile admits a name that does not exist yet; for one that does, the save mode has the
        // dialog ask before it is replaced.
        dialog.setFileMode(QFileDialog::AnyFile);
        const QString extension = QString::fromStdString(std::string(rawValue(format)));
        // "SPSS (.sav)" names the format in menus; a filter shows the pattern instead.
        QString name = QString::fromStdString(std::string(displayName(format)));
        // "SPSS (.sav)" is cut at index 4 to "SPSS", which with the extension "sav" makes the
        // filter "SPSS (*.sav)". Without " (" indexOf() gives -1, and left(-1) keeps the whole
        // name.
        name = name.left(name.indexOf(" (")).trimmed();
        dialog.setNameFilter(name + " (*." + extension + ")");
        // Added only to a name typed without a suffix: with "sav", "survey" comes back as
        // "survey.sav", while "survey.txt" stays as typed.
        dialog.setDefaultSuffix(extension);
        dialog.selectFile(suggestedName);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
            return std::nullopt;
        }
        return dialog.selectedFiles().front();
    }

    std::optional<QString> saveCodebook(QWidget* parent, const QString& suggestedName) override {
        QFileDialog dialog(parent, translated("Export Codebook"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setNameFilter(translated("Web pages (*.html)"));
        dialog.setDefaultSuffix("html");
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

    std::optional<QString> chooseCatalog(QWidget* parent) override {
        QFileDialog dialog(parent, translated("Value Labels from Catalog"));
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilters({
            translated("SAS format catalogs (*.sas7bcat)"),
            translated("All files (*)"),
        });
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
            return std::nullopt;
        }
        return dialog.selectedFiles().front();
    }

    std::optional<QString> chooseEncoding(QWidget* parent, const QStringList& encodings,
                                          const QString& current) override {
        QInputDialog dialog(parent);
        dialog.setWindowTitle(translated("Reopen with Encoding"));
        dialog.setLabelText(translated("Read the file\u2019s texts as:"));
        dialog.setComboBoxItems(encodings);
        dialog.setComboBoxEditable(false);
        // The match is exact, case included: "WINDOWS-1252" does not find "windows-1252", and the
        // first encoding is preselected instead. value(0) gives an empty text for an empty list,
        // where an index would be out of range.
        dialog.setTextValue(encodings.contains(current) ? current : encodings.value(0));
        leaveRoomForTitle(dialog);
        if (dialog.exec() != QDialog::Accepted) {
            return std::nullopt;
        }
        return dialog.textValue();
    }

    std::optional<std::int64_t> askRowNumber(QWidget* parent, std::int64_t rowCount) override {
        QInputDialog dialog(parent);
        dialog.setWindowTitle(translated("Go to Row"));
        dialog.setLabelText(translated("Row (1 to %1):").arg(QLocale().toString(rowCount)));
        dialog.setInputMode(QInputDialog::IntInput);
        // The dialog counts in int, so the limit is taken in 64 bits before the cast:
        // 3,000,000,000 rows give a range up to 2,147,483,647 instead of a wrapped number.
        dialog.setIntRange(1, static_cast<int>(std::min<std::int64_t>(rowCount, INT_MAX)));
        dialog.setIntValue(1);
        leaveRoomForTitle(dialog);
        if (dialog.exec() != QDialog::Accepted) {
            return std::nullopt;
        }
        // Counted from 1, as the label says; TableSession::goToRow() counts from 0.
        return dialog.intValue();
    }

    std::optional<QString> askFindText(QWidget* parent, const QString& variableName,
                                       const QString& previous) override {
        QInputDialog dialog(parent);
        dialog.setWindowTitle(translated("Find Value"));
        dialog.setLabelText(
            translated("Find in \u201C%1\u201D, as its cells show:").arg(variableName));
        dialog.setTextValue(previous);
        leaveRoomForTitle(dialog);
        // Accepting an empty field counts as cancelling, so a caller that gets a text has
        // something to look for.
        if (dialog.exec() != QDialog::Accepted || dialog.textValue().isEmpty()) {
            return std::nullopt;
        }
        return dialog.textValue();
    }

    bool confirmStopWork(QWidget* parent, const QString& question,
                         const std::function<void(Dismissal)>& whenWorkEnds) override {
        QMessageBox box(QMessageBox::Warning, translated("Lumetra"), question,
                        QMessageBox::NoButton, parent);
        QPushButton* stop = box.addButton(translated("Stop and Close"), QMessageBox::AcceptRole);
        QPushButton* keep = box.addButton(translated("Keep Working"), QMessageBox::RejectRole);
        // Enter, Escape and closing the box all keep the work running; stopping it takes a
        // deliberate choice of the other button.
        box.setDefaultButton(keep);
        box.setEscapeButton(keep);
        leaveRoomForTitle(box);
        // Handed over before exec() blocks, so that work ending meanwhile can close the box. The
        // function refers to the box on this stack and must not be called once this method has
        // returned.
        whenWorkEnds([&box] { box.done(QMessageBox::Cancel); });
        box.exec();
        // The button is compared, not the result of exec(): a box taken away by the dismissal has
        // no clicked button, which gives false just as keeping on does.
        return box.clickedButton() == stop;
    }

    void showConversionReport(QWidget* parent, const QString& heading,
                              const QString& changes) override {
        QDialog dialog(parent);
        dialog.setWindowTitle(translated("Conversion Report"));
        leaveRoomForTitle(dialog);
        // The layout and the widgets below belong to the dialog, which deletes them when it leaves
        // scope.
        auto* layout = new QVBoxLayout(&dialog);
        auto* label = new QLabel(heading, &dialog);
        // The heading can hold a file name, and a label left to guess the format could read a "<"
        // in it as markup.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        layout->addWidget(label);
        auto* list = new QPlainTextEdit(changes, &dialog);
        list->setReadOnly(true);
        // Wrapped: a change's end (the new name) matters most and must not hide past the edge.
        list->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        // Tab leaves the list for the buttons instead of staying in it.
        list->setTabChangesFocus(true);
        // Small at the least, so that the layout always fits the dialog; opened at 90
        // characters by 12 lines, or at what the screen has room for (a large scale leaves it
        // little).
        const QFontMetrics metrics = list->fontMetrics();
        list->setMinimumSize(metrics.averageCharWidth() * 30, metrics.lineSpacing() * 4);
        layout->addWidget(list);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
        // An ActionRole button neither accepts nor rejects, so the report stays open after
        // copying.
        QPushButton* copy = buttons->addButton(translated("Copy"), QDialogButtonBox::ActionRole);
        // With the heading, which names the file the changes are about.
        QObject::connect(copy, &QPushButton::clicked, &dialog, [heading, changes] {
            QGuiApplication::clipboard()->setText(heading + u'\n' + changes);
        });
        // The Close button has the reject role: without this connection pressing it would leave
        // exec() running.
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        layout->addWidget(buttons);
        buttons->button(QDialogButtonBox::Close)->setDefault(true);
        buttons->button(QDialogButtonBox::Close)->setFocus();
        const QRect room = (parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen())
                               ->availableGeometry();
        const QSize wanted = dialog.sizeHint().expandedTo(
            {metrics.averageCharWidth() * 96, metrics.lineSpacing() * 18});
        dialog.resize(std::min(wanted.width(), room.width() * 9 / 10),
                      std::min(wanted.height(), room.height() * 9 / 10));
        dialog.exec();
    }

private:
    // A text without a translation in the "Lumetra" context comes back as it was given.
    static QString translated(const char* text) {
        return QCoreApplication::translate("Lumetra", text);
    }
};

} // namespace

std::unique_ptr<Panels> makeDialogPanels() {
    return std::make_unique<DialogPanels>();
}

} // namespace lumetra::app
