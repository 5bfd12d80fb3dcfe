#pragma once

#include "LumetraCore/model/Variable.h"

#include <string>
#include <utility>
#include <vector>

namespace lumetra {

// Value labels in the order people expect to read them: numeric codes by value (so 2 comes
// before 10, and -9 before 1), then every other code (tags, texts) by code point.
std::vector<std::pair<std::string, std::string>> orderedValueLabels(const ValueLabels& labels);

// The first `limit` of them in that order, without ordering the rest: a detail shows a dozen
// of a variable's 165,000.
std::vector<std::pair<std::string, std::string>> firstOrderedValueLabels(const ValueLabels& labels,
                                                                         std::size_t limit);

} // namespace lumetra
