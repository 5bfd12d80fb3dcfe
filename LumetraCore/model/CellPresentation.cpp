/*
 * Decides what a column's cells show in place of their stored values. The constructor settles once
 * which replacements the variable allows; for each cell, a label is tried first, then a date, then
 * a formatted number, and the first that succeeds wins. A cell that none of them fits shows its
 * own value.
 */
#include "LumetraCore/model/CellPresentation.h"

#include "LumetraCore/model/NumberText.h"

namespace lumetra {

ColumnPresenter::ColumnPresenter(const Variable& variable, Presentation presentation) {
    if (presentation.valueLabels && !variable.labels.empty()) {
        labels = &variable.labels;
    }
    // Labels may apply to text variables as well, but dates and number formats need a numeric one.
    if (presentation.isoDates && variable.isNumeric()) {
        date = dateDisplayOf(variable.format, variable.formatFamily);
    }
    if (presentation.displayFormats && variable.isNumeric()) {
        number = numberDisplayOf(variable.format, variable.formatFamily);
    }
}

std::optional<std::string_view> ColumnPresenter::replacement(const CellView& cell,
                                                             std::string& scratch) const {
    if (labels != nullptr) {
        // Labels are keyed by the value's display text, which for a number is the text the spool
        // keeps, so no number is formatted for the lookup.
        std::string key;
        if (cell.kind == Cell::Case::number) {
            char buffer[maxNumberTextLength];
            key = cell.numberDisplayText(buffer);
        } else {
            // Missing codes are looked up too, so a label kept under ".a" is shown for that cell.
            key = cell.text;
        }
        auto label = labels->find(key);
        if (label != labels->end()) {
            return label->second;
        }
    }
    // When appendDateText refuses a value, such as an infinite one, the cell goes on to the number
    // format.
    if (date.isDate() && cell.kind == Cell::Case::number) {
        scratch.clear();
        if (appendDateText(cell.number(), date, scratch)) {
            return scratch;
        }
    }
    if (number.writesNumbers() && cell.kind == Cell::Case::number) {
        scratch.clear();
        if (appendFormattedNumber(cell.number(), number, scratch)) {
            return scratch;
        }
    }
    return std::nullopt;
}

std::string_view ColumnPresenter::shownText(const CellView& cell, std::string& scratch) const {
    const CellView shown = present(cell, scratch);
    if (shown.kind != Cell::Case::number) {
        return shown.text;
    }
    char buffer[maxNumberTextLength];
    const std::string_view text = shown.numberDisplayText(buffer);
    if (text.data() != buffer) {
        return text; // the spool's own text
    }
    // The text lies in the local buffer, which ends with this call, so it moves to the caller's
    // scratch.
    scratch.assign(text);
    return scratch;
}

} // namespace lumetra
