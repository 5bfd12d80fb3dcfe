#pragma once

#include "LumetraCore/model/Variable.h"

#include <QString>
#include <QStringList>
#include <cstdint>

namespace lumetra::app {

// "1 = Male", one per value label, in code-point order of the value texts (1, 10, 2); the first
// `limit` of them.
QStringList valueLabelTexts(const Variable& variable, std::size_t limit = SIZE_MAX);

// "Missing: 9" for a single value, "Missing: 97…99" for a range, in the variable's order.
QStringList missingRangeTexts(const Variable& variable);

} // namespace lumetra::app
