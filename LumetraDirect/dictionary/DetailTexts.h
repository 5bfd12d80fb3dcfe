#pragma once

#include "LumetraCore/model/Variable.h"

#include <QString>
#include <QStringList>

namespace lumetra::app {

// "1 = Male", one per value label, in code-point order of the value texts (1, 10, 2).
QStringList valueLabelTexts(const Variable& variable);

// "Missing: 9" for a single value, "Missing: 97…99" for a range, in the variable's order.
QStringList missingRangeTexts(const Variable& variable);

} // namespace lumetra::app
