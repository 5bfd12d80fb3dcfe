#pragma once

#include "LumetraCore/model/CellView.h"
#include "LumetraCore/model/Variable.h"

#include <cmath>
#include <optional>

namespace lumetra {

// The weight a row's cell of the weight variable gives: a positive, finite number that is not
// user-missing. Anything else is no usable weight, and the row is left out of weighted figures,
// as SPSS leaves it out.
inline std::optional<double> usableWeight(const CellView& cell, const Variable& weight) {
    if (cell.kind != Cell::Case::number) {
        return std::nullopt;
    }
    const double value = cell.number();
    if (!(value > 0) || !std::isfinite(value) || weight.isMissing(Cell::number(value))) {
        return std::nullopt;
    }
    return value;
}

} // namespace lumetra
