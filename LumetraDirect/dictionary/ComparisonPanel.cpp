/*
 * Lays out a finished comparison as a short overview above a tree of differences, and turns the
 * activation of an entry into a request to go to a variable or a cell. The tree is filled once, in
 * the constructor, under three headings: dictionary, rows and cells. Each entry carries its target
 * in two item roles, and a single handler reads them back and picks the signal, so an entry leads
 * somewhere only if its roles were set for it.
 */
#include "LumetraDirect/dictionary/ComparisonPanel.h"

#include "LumetraCore/compare/ComparisonText.h"
#include "LumetraDirect/widgets/ShownText.h"
#include "LumetraDirect/widgets/TitleRoom.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace lumetra::app {

namespace {

QString translated(const char* text) {
    return QCoreApplication::translate("Lumetra", text);
}

// An entry's target: an empty variable means it leads nowhere, and a row of -1 means it leads to
// the variable as a whole rather than to a cell.
constexpr int variableRole = Qt::UserRole;
constexpr int rowRole = Qt::UserRole + 1;

QTreeWidgetItem* group(QTreeWidget* tree, const QString& text) {
    auto* item = new QTreeWidgetItem(tree, {text});
    QFont font = item->font(0);
    font.setBold(true);
    item->setFont(0, font);
    // Enabled but not selectable, since a heading is no target. Its roles are left unset, which
    // the activation handler reads as an empty variable.
    item->setFlags(Qt::ItemIsEnabled);
    return item;
}

// The tooltip repeats the whole text for entries wider than the panel. The defaults make an entry
// that is only read, such as a rename hint.
QTreeWidgetItem* entry(QTreeWidgetItem* parent, const QString& text, const QString& variable = {},
                       std::int64_t row = -1) {
    auto* item = new QTreeWidgetItem(parent, {text});
    item->setData(0, variableRole, variable);
    item->setData(0, rowRole, static_cast<qlonglong>(row));
    item->setToolTip(0, text);
    return item;
}

QString count(std::int64_t n) {
    return QLocale().toString(static_cast<qlonglong>(n));
}

// Adds one line for one kind of unmatched row, or nothing when there are none, so that the group
// shows only what occurred.
void addUnmatched(QTreeWidgetItem* rows, const QString& heading, const UnmatchedRows& unmatched) {
    if (unmatched.count == 0) {
        return;
    }
    QStringList first;
    for (const std::string& text : unmatched.first) {
        first.push_back(shownText(text));
    }
    // The listed texts are appended after arg has run, so a "%1" inside a key from the file stays
    // as it is.
    QString text = heading.arg(count(unmatched.count)) + ": " + first.join(", ");
    // The count covers all such rows while the list may hold only the first of them; the ellipsis
    // tells the two apart.
    if (unmatched.count > std::ssize(unmatched.first)) {
        text += ", \u2026";
    }
    entry(rows, text);
}

} // namespace

ComparisonPanel::ComparisonPanel(std::shared_ptr<const TableComparison> comparison, QWidget* parent)
    : QDialog(parent), shown(std::move(comparison)) {
    const TableComparison& result = *shown;
    // Both names go into one arg call, which fills the places in a single pass. With two chained
    // calls, a "%2" in the first file's name would be replaced by the second name.
    setWindowTitle(translated("\u201C%1\u201D compared with \u201C%2\u201D")
                       .arg(shownText(result.sourceA), shownText(result.sourceB)));
    leaveRoomForTitle(*this);
    auto* layout = new QVBoxLayout(this);
    // The overview is comparisonText's own first lines: one wording for both.
    const QString text = QString::fromStdString(comparisonText(result));
    QStringList lines;
    // Takes what stands before the first blank line and makes each line showable on its own, so
    // that the line breaks between them are kept.
    for (const QString& line : text.section("\n\n", 0, 0).split('\n')) {
        lines.push_back(shownText(line.toStdString())); // names from the files, made safe
    }
    overview = new QLabel(lines.join('\n'), this);
    // Otherwise the label could take a name that looks like markup for rich text.
    overview->setTextFormat(Qt::PlainText);
    overview->setWordWrap(true);
    layout->addWidget(overview);

    differences = new QTreeWidget(this);
    differences->setHeaderHidden(true);
    differences->setUniformRowHeights(true);
    differences->header()->setStretchLastSection(true);
    auto* dictionary =
        group(differences, translated("Dictionary: %1 differences").arg(result.dictionary.size()));
    for (const DictionaryDifference& difference : result.dictionary) {
        const QString variable = shownText(difference.variable);
        // A difference of the file itself has no variable: it is listed under "the file", and its
        // empty target makes activating it do nothing.
        entry(dictionary,
              (variable.isEmpty() ? translated("the file") : variable) + ": " +
                  shownText(difference.text),
              variable);
    }
    for (const std::string& hint : result.renameHints) {
        entry(dictionary,
              translated("hint: %1 look like one variable renamed").arg(shownText(hint)));
    }
    auto* rows = group(differences, translated("Rows: %1 matched").arg(count(result.matchedRows)));
    addUnmatched(rows, translated("%1 only in this table"), result.onlyInA);
    addUnmatched(rows, translated("%1 only in the other file"), result.onlyInB);
    addUnmatched(rows, translated("%1 keys held twice here"), result.duplicateKeysA);
    addUnmatched(rows, translated("%1 keys held twice there"), result.duplicateKeysB);
    addUnmatched(rows, translated("%1 rows with a missing key here"), result.missingKeysA);
    addUnmatched(rows, translated("%1 rows with a missing key there"), result.missingKeysB);
    auto* cells =
        group(differences, translated("Cells: %1 differ").arg(count(result.differingCells())));
    // The heading of a variable gives the full count of its differing cells, while the lines
    // beneath it are those held in first. Variables without a difference are left out.
    for (const VariableDifferences& variable : result.variables) {
        if (variable.differing == 0) {
            continue;
        }
        const QString name = shownText(variable.variable);
        auto* item = entry(cells,
                           (variable.differing == 1 ? translated("%1: 1 cell differs")
                                                    : translated("%1: %2 cells differ"))
                               .arg(name, count(variable.differing)),
                           name);
        for (const CellDifference& cell : variable.first) {
            // Rows are shown counting from 1 but requested counting from 0: "row 1" carries 0,
            // which still counts as a cell because only negative rows mean none.
            entry(item,
                  translated("row %1: %2 \u2192 %3")
                      .arg(count(cell.rowA), shownText(cell.valueA), shownText(cell.valueB)),
                  name, cell.rowA - 1);
        }
    }
    // Only the three headings are opened; the cells under each variable stay folded until asked
    // for.
    differences->expandItem(dictionary);
    differences->expandItem(rows);
    differences->expandItem(cells);
    connect(differences, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
        const QString variable = item->data(0, variableRole).toString();
        const auto row = item->data(0, rowRole).toLongLong();
        // This must come before the row is looked at: a heading has no row stored, which reads as
        // 0 and would pass for the first row.
        if (variable.isEmpty()) {
            return;
        }
        if (row >= 0) {
            emit cellRequested(variable, row);
        } else {
            emit variableRequested(variable);
        }
    });
    layout->addWidget(differences, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // Enter goes to the difference chosen, not to the Close button: the panel stays open while
    // the user walks its list.
    buttons->button(QDialogButtonBox::Close)->setAutoDefault(false);
    buttons->button(QDialogButtonBox::Close)->setDefault(false);
    // Close has the reject role, so a click on it arrives as rejected.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    layout->addWidget(buttons);
    resize(560, 520);
}

QString ComparisonPanel::overviewShown() const {
    return overview->text();
}

} // namespace lumetra::app
