#pragma once

#include "LumetraCore/model/TargetDictionary.h"

#include <string>
#include <string_view>
#include <vector>

namespace lumetra {

// Why name is no variable name in the format ("" when it is one). Stata: 1 to 32 letters,
// digits and _, not starting with a digit, not a word of its language. SPSS: at most 64 bytes
// of letters, digits and . _ $ # @, starting with a letter or @, not ending with a period, not
// one of its 13 reserved words. SAS: ASCII letters, digits and _, not starting with a digit, at
// most 32 characters, or 8 in capitals in a transport file of version 5.
std::string whyNotAName(std::string_view name, StatisticalFormat format, int transportVersion = 8);

// The names the columns take in the format, in order. Names that are valid and unique (SPSS
// ignores case) stay; every other is fitted: invalid characters become _, a name starting
// wrongly gets a "v" in front, a reserved word a "_" behind, a long one is cut, and a name
// already taken gets "_2", "_3"… A SAS transport file of version 5 takes names in capitals
// ("age" becomes "AGE"). The same names always give the same result.
std::vector<std::string> targetNames(const std::vector<std::string>& names,
                                     StatisticalFormat format, int transportVersion = 8);

// Cuts text to at most maxCharacters code points and maxBytes bytes, at a character's end.
std::string cutText(std::string_view text, std::size_t maxCharacters, std::size_t maxBytes);

} // namespace lumetra
