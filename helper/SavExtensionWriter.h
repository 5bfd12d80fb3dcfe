#pragma once

#include "LumetraCore/model/TargetDictionary.h"

#include <string>
#include <string_view>
#include <vector>

namespace lumetra::helper {

// One extension record (type 7) of this subtype, its payload counted in bytes.
std::string savExtensionRecord(std::int32_t subtype, std::string_view payload);

// The extension records ReadStat's writer has no calls for, as SPSS writes them: the file's
// attributes (subtype 17), the variables' attributes by long name (18), and the
// multiple-response sets by short name (7, and 19 for the extended dichotomy sets), and the value
// labels of the texts wider than 8 bytes (21, by long name, each value as wide as its
// variable). Empty when
// the target has none of them. shortNames: each variable's, in order.
std::string savExtensionRecords(const TargetDictionary& target,
                                const std::vector<std::string>& shortNames);

// Whether a variable's value labels go in the long-string value label record (21) this writer
// makes: a text wider than 8 bytes, whose labels ReadStat's own record gives the rounded width
// of its storage, and SPSS and PSPP then ignore.
bool takesLongStringLabels(const TargetVariable& variable);

// Puts records into an SPSS file (from its first byte at least to the end of its dictionary)
// just before record type 999, where SPSS keeps its extensions. Returns false, changing
// nothing, when the dictionary's records are not as expected.
bool insertBeforeDictionaryEnd(std::string& file, std::string_view records);

} // namespace lumetra::helper
