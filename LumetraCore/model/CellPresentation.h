#pragma once

#include "LumetraCore/model/CellView.h"
#include "LumetraCore/model/DateText.h"
#include "LumetraCore/model/NumberDisplay.h"
#include "LumetraCore/model/Variable.h"

#include <optional>
#include <string>
#include <string_view>

namespace lumetra {

// What a person asked to see instead of the stored values. Both off is the exact table.
struct Presentation {
    bool valueLabels = false; // a labelled value shows its label
    bool isoDates = false;    // a number with a date or time format shows as ISO 8601
    // A number shows as its display format writes it (NumberDisplay.h): for reading only, never
    // for an export, which stays exact.
    bool displayFormats = false;

    friend bool operator==(const Presentation&, const Presentation&) = default;
};

// Shows one variable's cells as asked. Holds on to the variable, which must outlive it.
class ColumnPresenter {
public:
    ColumnPresenter(const Variable& variable, Presentation presentation);

    // The label or date the cell shows instead of its value, or nullopt when it shows its value.
    // A made text lives in scratch, a label in the variable; valid until either changes.
    std::optional<std::string_view> replacement(const CellView& cell, std::string& scratch) const;
    // The cell as shown: a text cell of its replacement, or else the cell itself.
    CellView present(const CellView& cell, std::string& scratch) const {
        const auto text = replacement(cell, scratch);
        return text ? CellView::ofText(Cell::Case::text, *text) : cell;
    }
    // The text of the cell as shown, numbers as their display text.
    std::string_view shownText(const CellView& cell, std::string& scratch) const;

    // Whether any cell can show differently from its stored value.
    bool changesCells() const {
        return labels != nullptr || date.isDate() || number.writesNumbers();
    }

private:
    const ValueLabels* labels = nullptr; // null when labels are off or the variable has none
    DateDisplay date;
    NumberDisplay number;
};

} // namespace lumetra
