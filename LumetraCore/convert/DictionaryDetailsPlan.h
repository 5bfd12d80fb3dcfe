#pragma once

#include "LumetraCore/convert/ConversionPlan.h"

#include <span>

namespace lumetra {

// The part of a conversion that carries the dictionary's details: each written variable's
// measure, width and alignment, the documents or notes and the weight variable (`weight`: the
// table's own, or the one a view chose, or none), as far as the target holds them, and a report
// entry for each detail it cannot hold.
void planDictionaryDetails(const DataTable& table, std::span<const std::size_t> columns,
                           std::optional<std::size_t> weight, ConversionPlan& plan);

// An SPSS document line holds 80 bytes: a longer text is wrapped at its last space that fits
// (or cut between characters when a word is longer).
inline constexpr std::size_t spssDocumentLineBytes = 80;
std::vector<std::string> documentLines(const std::string& text);

} // namespace lumetra
