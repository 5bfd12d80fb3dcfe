#pragma once

#include "LumetraCore/model/ResponseSet.h"
#include "LumetraCore/model/Variable.h"

#include <QString>
#include <QStringList>
#include <cstdint>

namespace lumetra::app {

// "1 = Male", one per value label, in code-point order of the value texts (1, 10, 2); the first
// `limit` of them.
QStringList valueLabelTexts(const Variable& variable, std::size_t limit = SIZE_MAX);

// The format and how the file asks for the variable to be shown: "F8.2 · Scale · 10 wide ·
// Center", as much of it as the file gives.
QString formatAndLayoutText(const Variable& variable);

// The multiple-response sets the variable is in ("in $brands") and its own attributes
// ("Source = Q12"), joined by " · "; empty for none.
QString attributesAndSetsText(const Variable& variable, const std::vector<ResponseSet>& sets);

// "Missing: 9" for a single value, "Missing: 97…99" for a range, in the variable's order.
QStringList missingRangeTexts(const Variable& variable);

} // namespace lumetra::app
