// The window's ways of showing and reaching cells: the label, date and header toggles, copying,
// going to a row and finding a value.
#include "LumetraCore/table/ValueSearch.h"
#include "LumetraDirect/window/DataArea.h"
#include "LumetraDirect/window/Lumetra.h"
#include "LumetraDirect/workflows/Background.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>

namespace lumetra::app {

// The state is written first and the toggle set to match, so the check mark is also right when the
// call did not come from the toggle. update() comes last, when both agree.
void Lumetra::showValueLabels(bool on) {
    current.presentation.valueLabels = on;
    valueLabelsToggle->setChecked(on);
    update();
}

void Lumetra::showDates(bool on) {
    current.presentation.isoDates = on;
    datesToggle->setChecked(on);
    update();
}

// This flag lies outside presentation, so it reaches neither the copied text nor the search, which
// are given only a Presentation.
void Lumetra::showVariableLabels(bool on) {
    current.variableLabelHeaders = on;
    variableLabelsToggle->setChecked(on);
    update();
}

// A plain copy uses a default Presentation whatever the toggles say. With labels, value labels are
// on even if the view hides them, and only the date style follows the view. An empty result leaves
// the clipboard as it was.
void Lumetra::copySelection(bool withLabels) {
    if (!hasValidSelection(current)) {
        return;
    }
    Presentation presentation;
    if (withLabels) {
        presentation = {.valueLabels = true, .isoDates = current.presentation.isoDates};
    }
    const QString text = data->grid().selectedText(presentation);
    if (!text.isEmpty()) {
        QGuiApplication::clipboard()->setText(text);
    }
}

// row counts from 0 over the whole table. The page must be set and shown before focusCell, which
// takes a row within the page: with 100 rows a page, row 250 would be row 50 of page 2. Variable 4
// is grid column 5; with no variable selected, column 1 is used.
void Lumetra::reveal(std::int64_t row, bool wholeRow) {
    current.page = row / rowsPerPage;
    update();
    const int column = current.selected ? static_cast<int>(*current.selected) + 1 : 1;
    data->grid().focusCell(static_cast<int>(row - pageStart(current)), column, wholeRow);
}

void Lumetra::goToRow() {
    if (!current.table || current.busy || rowCount(current) == 0) {
        return;
    }
    // An empty table was turned away above because the panel needs a range that starts at 1.
    if (const auto row = panels->askRowNumber(this, rowCount(current))) {
        goToRow(*row);
    }
}

// Row numbers count from 1 here and from 0 in reveal, so 1 becomes 0. A number outside the table
// is ignored silently.
void Lumetra::goToRow(std::int64_t rowNumber) {
    if (!current.table || rowNumber < 1 || rowNumber > rowCount(current)) {
        return;
    }
    reveal(rowNumber - 1, true);
}

void Lumetra::findValue() {
    if (!hasValidSelection(current) || current.busy) {
        return;
    }
    const QString name = QString::fromStdString(selectedVariable(current).name);
    if (const auto query = panels->askFindText(this, name, lastFind)) {
        findValue(*query);
    }
}

void Lumetra::findValue(const QString& query) {
    if (!hasValidSelection(current) || current.busy) {
        return;
    }
    // Kept before the search runs, so the next question offers this text even if nothing is found.
    lastFind = query;
    // From the row after the selected one on this page, else from the page's first row.
    std::int64_t from = pageStart(current);
    const QModelIndex at = data->grid().currentIndex();
    if (at.isValid() && data->grid().selectionModel()->isSelected(at)) {
        // With a page start of 200 and row 49 selected, the search begins at 250, which may
        // already be on the next page.
        from += at.row() + 1;
    }
    const auto column = static_cast<std::size_t>(*current.selected);
    const std::string text = query.toStdString();
    WorkProgress progress = startWork();
    // The search works on copies and touches nothing of the window. The variable's name is also
    // taken now, so the message names the column searched even if the selection changes meanwhile.
    runInBackground<std::optional<std::int64_t>>(
        this,
        [table = current.table, column, text, presentation = current.presentation, from,
         progress]() mutable {
            return lumetra::findValue(*table, column, text, presentation, from,
                                      progress.stopToken());
        },
        [this, query,
         name = selectedVariable(current).name](Outcome<std::optional<std::int64_t>> outcome) {
            finishWork(outcome.failure, [&] { return failureMessage(outcome.failure); });
            // The outer optional is empty when the search gave no result at all, the inner one
            // when it ran through without a match.
            if (!outcome.value) {
                return;
            }
            if (*outcome.value) {
                reveal(**outcome.value, false);
            } else {
                fail(tr("No row of \u201C%1\u201D shows \u201C%2\u201D.")
                         .arg(QString::fromStdString(name), query));
            }
        });
}

} // namespace lumetra::app
