#pragma once

#include "LumetraCore/Cell.h"

#include <string_view>

namespace lumetra {

// A cell as a scan sees it, without owning its text: valid only until the scan moves on.
struct CellView {
    Cell::Case kind = Cell::Case::number;
    double number = 0;
    std::string_view text; // a text's payload or a missing code

    static CellView of(const Cell& cell) {
        return {cell.kind(), cell.numberValue().value_or(0.0), cell.string()};
    }
};

} // namespace lumetra
