/*
 * Decides whether a cell counts as missing: by its kind alone, or because one of the variable's
 * ranges holds its number or text.
 */
#include "LumetraCore/model/Variable.h"

#include "LumetraCore/model/UnicodeText.h"

namespace lumetra {

bool Variable::isMissing(const Cell& cell) const {
    switch (cell.kind()) {
    case Cell::Case::missing:
        return true;
    case Cell::Case::number: {
        double x = *cell.numberValue();
        for (const MissingRange& range : ranges) {
            // A range with a bound that is no number is skipped. With bounds 7 and 9, both 7 and 9
            // match.
            if (range.lo.isNumber() && range.hi.isNumber() && *range.lo.numberValue() <= x &&
                x <= *range.hi.numberValue()) {
                return true;
            }
        }
        return false;
    }
    case Cell::Case::text:
        for (const MissingRange& range : ranges) {
            // Canonical comparison lets composed and decomposed spellings of a text match the same
            // bound.
            if (compareCanonically(range.lo.displayText(), cell.string()) <= 0 &&
                compareCanonically(cell.string(), range.hi.displayText()) <= 0) {
                return true;
            }
        }
        return false;
    }
    return false;
}

} // namespace lumetra
