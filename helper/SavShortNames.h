#pragma once

#include "LumetraCore/model/TargetDictionary.h"

#include <string>
#include <vector>

namespace lumetra::helper {

// Gives every variable record of a .sav dictionary, as ReadStat's writer makes it, a short name
// of its own, and rewrites the records that pair short names with long names and widths.
//
// An SPSS file names each variable twice: an 8-byte short name in its record, and the long name
// in an extra record keyed by the short one. ReadStat makes the short name from the long one's
// first bytes, which cuts a UTF-8 character in two (日本語 becomes "日\xE6\x9C"), and names the
// 252-byte pieces of a long text after the text with one letter of 36 appended, so that past
// 9,000 bytes the pieces repeat names. SPSS and PSPP then rename or drop variables. Here each
// short name is unique without regard to case: the long name's first letters where they are
// plain ASCII, else "V" and a number.
//
// `dictionary` holds the file from its first byte to the end of the dictionary. Returns false,
// changing nothing, when the records are not as expected.
// shortNames, when given, receives each variable's own short name, in order.
bool giveUniqueShortNames(std::string& dictionary, const TargetDictionary& target,
                          std::vector<std::string>* shortNames = nullptr);

} // namespace lumetra::helper
