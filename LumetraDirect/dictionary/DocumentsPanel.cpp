/*
 * Gathers a table's notes, attributes, multiple-response sets and reading warnings into one plain
 * text and shows it in a read-only window. Each kind is first built as an indented body, and a
 * body that stays empty leaves out its heading too. The window receives the finished text, so it
 * does not use the table once it is open.
 */
#include "LumetraDirect/dictionary/DocumentsPanel.h"

#include "LumetraDirect/widgets/ShownText.h"
#include "LumetraDirect/widgets/TitleRoom.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace lumetra::app {

namespace {

QString translated(const char* text) {
    return QCoreApplication::translate("Lumetra", text);
}

QString attributeLines(const Attributes& attributes, const QString& indent) {
    QString text;
    for (const Attribute& attribute : attributes) {
        if (attribute.isInternal()) {
            continue; // SPSS's own, which SPSS does not show either
        }
        // A single value gives "Source = Q12"; two give "Source[1] = Q12" and "Source[2] = Q13",
        // counted from 1. An attribute without values gives no line.
        for (std::size_t i = 0; i < attribute.values.size(); ++i) {
            const QString name =
                attribute.values.size() == 1
                    ? shownText(attribute.name)
                    : QStringLiteral("%1[%2]").arg(shownText(attribute.name)).arg(i + 1);
            text += indent + name + " = " + shownText(attribute.values[i]) + "\n";
        }
    }
    return text;
}

} // namespace

QString documentsText(const DataTable& table) {
    QString text;
    // The blank line goes before a section, and only when there is text already, so the result
    // neither starts nor ends with one.
    auto section = [&](const QString& heading, const QString& body) {
        if (!body.isEmpty()) {
            text += (text.isEmpty() ? QString() : QStringLiteral("\n")) + heading + "\n" + body;
        }
    };
    QString documents;
    for (const std::string& line : table.documents()) {
        documents += "  " + shownText(line) + "\n";
    }
    section(translated("Documents and notes"), documents);
    QString attributes = attributeLines(table.fileAttributes(), "  ");
    for (const Variable& variable : table.variables()) {
        const QString lines = attributeLines(variable.attributes, "    ");
        // A variable whose attributes are all internal or without values gives no lines and is not
        // named at all.
        if (!lines.isEmpty()) {
            attributes += "  " + shownText(variable.name) + ":\n" + lines;
        }
    }
    section(translated("Attributes"), attributes);
    QString sets;
    for (const ResponseSet& set : table.responseSets()) {
        QStringList members;
        for (const std::string& name : set.variables) {
            members.push_back(shownText(name));
        }
        // Every kind other than categories is described as dichotomies, with the value they count.
        const QString kind =
            set.kind == ResponseSet::Kind::categories
                ? translated("categories")
                : translated("dichotomies counting %1").arg(shownText(set.countedValue));
        // All four texts go into one arg() call, which fills the places in a single pass; a
        // percent sign inside a name or label is then not taken for a place. A set comes out as
        // "$brands (categories): Brands known" with its members on the next line.
        sets += QStringLiteral("  %1 (%2): %3\n    %4\n")
                    .arg(shownText(set.name), kind, shownText(set.label), members.join(", "));
    }
    section(translated("Multiple-response sets"), sets);
    QString warnings;
    for (const std::string& warning : table.dictionaryWarnings()) {
        warnings += "  " + shownText(warning) + "\n";
    }
    section(translated("Warnings"), warnings);
    return text;
}

void showDocuments(QWidget* parent, const DataTable& table) {
    auto* dialog = new QDialog(parent);
    // Nothing keeps a pointer to the dialog, so closing it has to delete it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(translated("Documents and notes of \u201C%1\u201D")
                               .arg(QString::fromStdString(table.source())));
    leaveRoomForTitle(*dialog);
    auto* layout = new QVBoxLayout(dialog);
    auto* view = new QPlainTextEdit(dialog);
    view->setReadOnly(true);
    view->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    const QString text = documentsText(table);
    view->setPlainText(text.isEmpty() ? translated("The file holds no documents, notes or "
                                                   "attributes.")
                                      : text);
    layout->addWidget(view);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
    // The Close button has the reject role, so a click on it arrives as rejected.
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::close);
    layout->addWidget(buttons);
    dialog->resize(560, 420);
    // show() returns at once, so the main window stays usable while the notes are open.
    dialog->show();
    view->setFocus();
}

} // namespace lumetra::app
