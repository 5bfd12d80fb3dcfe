// The rows and variables a session shows: a condition and a sort chosen as a job, and the
// variables hidden and moved.
#include "LumetraCore/condition/ConditionError.h"
#include "LumetraCore/condition/RowCondition.h"
#include "LumetraCore/model/OperationCancelled.h"
#include "LumetraCore/view/RowFilter.h"
#include "LumetraDirect/session/TableSession.h"

#include <QCoreApplication>
#include <algorithm>

namespace lumetra::app {

namespace {

QString rowsText(const char* text) {
    return QCoreApplication::translate("Lumetra", text);
}

} // namespace

// Returns false when the choice is refused or its condition has a mistake. True means it was
// applied at once, started as a job or left waiting for the running one to stop, so the rows need
// not have changed yet.
bool TableSession::chooseRows(const QString& condition, std::vector<SortKey> keys) {
    if (!admits(Intent::chooseRows)) {
        return false;
    }
    if (job == JobKind::view) {
        // The choice is put aside before the running job is cancelled, so that it is already there
        // when that job ends. Its condition has not been read yet: a mistake in it is not found by
        // this call.
        pendingRows.emplace(condition, std::move(keys));
        cancel();
        return true;
    }
    // Spaces alone count as no condition.
    const std::string typed = condition.trimmed().toStdString();
    if (!typed.empty()) {
        // Read here, at once, so that a mistake shows under the field without a job.
        try {
            // Built only for the error its constructor may throw, then dropped; the job builds its
            // own from the same text.
            RowCondition(typed, current.table->variables());
        } catch (const ConditionError& error) {
            // Only the mistake is recorded. The applied condition, its rows and the sort stay as
            // they were.
            current.conditionMistake = QString::fromStdString(error.what());
            current.mistakeColumn = error.column;
            publish();
            return false;
        }
    }
    current.conditionMistake.clear();
    const QString applied = QString::fromStdString(typed);
    // With neither a condition nor a sort, every row shows in the file's order, which a null
    // viewRows says without a job.
    if (typed.empty() && keys.empty()) {
        // Dropping a sort alone puts the same rows in another order, so viewNumber stays and
        // summaryKey with it. Dropping a condition changes which rows are counted.
        const bool rowsChange = !current.view.condition.empty();
        current.viewRows.reset();
        current.view.condition.clear();
        current.view.sortKeys.clear();
        current.page = 0;
        current.viewNumber += rowsChange ? 1 : 0;
        publish();
        return true;
    }
    const QString told = typed.empty() ? rowsText("Sorting the rows\u2026")
                                       : rowsText("Finding the rows where %1\u2026").arg(applied);
    return run<std::shared_ptr<const std::vector<std::int64_t>>>(
        JobKind::view, told,
        [table = current.table, typed, keys, presentation = current.view.presentation](
            const ProgressObserver& progress, std::stop_token stop) {
            // Empty stands for all rows: a sort without a condition hands it to sortRows like
            // that.
            std::optional<std::vector<std::int64_t>> rows;
            if (!typed.empty()) {
                rows = lumetra::filterRows(*table, RowCondition(typed, table->variables()), stop,
                                           progress);
            }
            if (!keys.empty()) {
                rows = sortRows(*table, rows, keys, presentation, stop, progress);
            }
            // There is a value to take here: the case with neither condition nor keys has returned
            // above, so at least one of the two steps has set the rows.
            return std::make_shared<const std::vector<std::int64_t>>(std::move(*rows));
        },
        [this, typed, keys](std::shared_ptr<const std::vector<std::int64_t>> rows) {
            // Compared before the new condition is stored below, or it would never differ.
            const bool rowsChange = typed != current.view.condition;
            current.viewRows = std::move(rows);
            current.view.condition = typed;
            current.view.sortKeys = keys;
            current.page = 0;
            current.viewNumber += rowsChange ? 1 : 0;
        },
        failureMessage);
}

// Plain clicks on one column go through ascending, descending and no sort. When adding, the column
// joins the other keys, and a further click only turns its direction: it is never taken out.
bool TableSession::sortBy(std::size_t column, bool adding) {
    std::vector<SortKey> keys = adding ? current.view.sortKeys : std::vector<SortKey>{};
    const auto found = std::find_if(current.view.sortKeys.begin(), current.view.sortKeys.end(),
                                    [&](const SortKey& key) { return key.column == column; });
    if (found == current.view.sortKeys.end()) {
        keys.push_back({column, false});
    } else if (adding) {
        // `found` points into the applied keys, not into the copy, so its position is used to
        // reach the same key in the copy.
        auto& key = keys[static_cast<std::size_t>(found - current.view.sortKeys.begin())];
        key.descending = !key.descending;
    } else if (!found->descending && current.view.sortKeys.size() == 1) {
        keys.push_back({column, true}); // the other way
    } else if (current.view.sortKeys.size() > 1) {
        // With keys on columns 2 and 5, a plain click on 5 leaves 5 alone, ascending, whichever
        // way it was sorted before.
        keys.push_back({column, false}); // this key alone
    }
    // A single descending key clicked again: no sort.
    return chooseRows(conditionText(current), std::move(keys));
}

void TableSession::hideVariables(const std::vector<std::size_t>& variables) {
    if (!admits(Intent::arrangeVariables)) {
        return;
    }
    // Every column of a wide table may be selected: a mark each, not a search each.
    std::vector<bool> hidden(current.table->variables().size(), false);
    // A column number past the table's end is ignored.
    for (const std::size_t column : variables) {
        if (column < hidden.size()) {
            hidden[column] = true;
        }
    }
    // Starts from what is shown now, so variables hidden earlier stay hidden and the order of the
    // rest is kept.
    std::vector<std::size_t> shown = shownColumns(current);
    std::erase_if(shown, [&](std::size_t column) { return hidden[column]; });
    // Tested on the copy before anything in the state changes, so a refusal leaves the view and
    // the selection alone.
    if (shown.empty()) {
        fail(rowsText("At least one variable stays shown."));
        return;
    }
    // The selected variable, hidden, hands the selection to the next one shown.
    if (current.selected && hidden[static_cast<std::size_t>(*current.selected)]) {
        // The view still holds the old columns here, which gives the order to search in. With 4,
        // 1, 7 shown and 1 selected, hiding 1 selects 7; hiding 1 and 7 finds none after it and
        // selects 4, the last one left.
        const std::vector<std::size_t> before = shownColumns(current);
        const auto at =
            std::find(before.begin(), before.end(), static_cast<std::size_t>(*current.selected));
        const auto next =
            std::find_if(at, before.end(), [&](std::size_t column) { return !hidden[column]; });
        current.selected = static_cast<std::int64_t>(next != before.end() ? *next : shown.back());
    }
    current.view.columns = std::move(shown);
    publish();
}

void TableSession::showAllVariables() {
    // An empty list already means every variable in the table's order.
    if (current.view.columns.empty()) {
        return;
    }
    // The order the user made stays: each hidden variable comes back after the shown one that
    // comes before it in the table (at the front when none does). One pass, for 100,000 too.
    const std::size_t count = current.table->variables().size();
    std::vector<bool> isShown(count, false);
    for (const std::size_t column : current.view.columns) {
        isShown[column] = true;
    }
    std::vector<std::vector<std::size_t>> after(count); // hidden ones, by the shown one before
    std::vector<std::size_t> atFront;
    std::optional<std::size_t> lastShown;
    for (std::size_t variable = 0; variable < count; ++variable) {
        if (isShown[variable]) {
            lastShown = variable;
        } else {
            (lastShown ? after[*lastShown] : atFront).push_back(variable);
        }
    }
    // With variables 0 to 4 and 3, 1 shown, 0 goes to the front, 2 follows 1 and 4 follows 3,
    // which gives 0, 3, 4, 1, 2.
    std::vector<std::size_t> order = std::move(atFront);
    order.reserve(count);
    for (const std::size_t column : current.view.columns) {
        order.push_back(column);
        order.insert(order.end(), after[column].begin(), after[column].end());
    }
    // The list now holds every variable once, so if it is sorted it is the table's order, and it
    // is stored in its short form, empty.
    const bool tableOrder = std::is_sorted(order.begin(), order.end());
    current.view.columns = tableOrder ? std::vector<std::size_t>{} : std::move(order);
    publish();
}

void TableSession::moveVariable(std::size_t variable, int steps) {
    std::vector<std::size_t> shown = shownColumns(current);
    const auto found = std::find(shown.begin(), shown.end(), variable);
    if (found == shown.end()) {
        return;
    }
    const auto from = found - shown.begin();
    // A move past either end stops there: from position 3 of 5, four steps right end at 4.
    const auto to = std::clamp<std::ptrdiff_t>(from + steps, 0, std::ssize(shown) - 1);
    if (to == from) {
        return;
    }
    shown.erase(found);
    // `to` is the final position, counted without the moved variable, so it needs no correction
    // for either direction: moving b in a, b, c, d to 3 leaves a, c, d, and b goes in at the end.
    shown.insert(shown.begin() + to, variable);
    current.view.columns = std::move(shown);
    publish();
}

} // namespace lumetra::app
