/*
 * Implements the sharing of label sets and the tests and texts built on a variable's missing
 * values. Reads of a label set go through a constant view of the shared map, while a change first
 * makes sure that this holder has a map of its own. Whether a cell is missing is decided by its
 * kind first and then by the declared ranges, numbers by value and texts by canonical order.
 */
#include "LumetraCore/model/Variable.h"

#include "LumetraCore/model/UnicodeText.h"

namespace lumetra {

const ValueLabels::Map& ValueLabels::map() const {
    // One empty map serves all sets without entries, so that begin() and end() of such a set
    // belong to the same map.
    static const Map none;
    return shared ? *shared : none;
}

// A reference into the result should not be kept past a copy of this object: both would then share
// the map, and a write through it would show in both.
ValueLabels::Map& ValueLabels::writable() {
    // Sets are changed only while a dictionary is being built, by the one thread building it.
    if (!shared) {
        shared = std::make_shared<Map>();
    } else if (shared.use_count() > 1) {
        // The other holders keep the old map; this one goes on with a copy whose count is 1, so
        // further changes copy nothing.
        shared = std::make_shared<Map>(*shared);
    }
    return *shared;
}

bool Variable::isMissing(const Cell& cell) const {
    switch (cell.kind()) {
    case Cell::Case::missing:
        return true;
    case Cell::Case::number: {
        double x = *cell.numberValue();
        for (const MissingRange& range : ranges) {
            if (range.lo.isNumber() && range.hi.isNumber() && *range.lo.numberValue() <= x &&
                x <= *range.hi.numberValue()) {
                return true;
            }
        }
        return false;
    }
    case Cell::Case::text:
        // Bounds and text are compared in composed form, so "é" matches whether it is stored as
        // one code point or as "e" with a combining accent.
        for (const MissingRange& range : ranges) {
            if (compareCanonically(range.lo.displayText(), cell.string()) <= 0 &&
                compareCanonically(cell.string(), range.hi.displayText()) <= 0) {
                return true;
            }
        }
        return false;
    }
    return false;
}

std::string foldedName(std::string_view name) {
    std::string folded(name);
    for (char& c : folded) {
        // Bytes of a multi-byte UTF-8 character lie outside this range, so "É" stays as it is.
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return folded;
}

std::string missingValuesText(const Variable& variable) {
    std::string text;
    for (const MissingRange& range : variable.ranges) {
        if (!text.empty()) {
            text += ", ";
        }
        text += range.lo.displayText();
        if (range.lo != range.hi) {
            text += " thru ";
            text += range.hi.displayText();
        }
    }
    return text;
}

} // namespace lumetra
