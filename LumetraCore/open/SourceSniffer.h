#pragma once

#include "LumetraCore/helper/HelperProtocol.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace lumetra {

// How many of a file's first bytes sniffSourceFormat looks at, at most: an SPSS portable file
// keeps its signature after 464 bytes of header and character table, broken into lines.
inline constexpr std::size_t sniffedByteCount = 1024;

// Decides the format from a file's first bytes, never from its name: "$FL2"/"$FL3" (SPSS),
// "<stata_dta>" or a release byte (Stata), SAS's magic number, a SAS transport file's first
// header record, or a portable file's "SPSSPORT". A file that is recognizably of a kind or
// release that cannot be read gets a sentence naming sourceName and saying what it is; anything
// else throws OrvoError "Expected an SPSS (.sav, .zsav, .por), Stata (.dta) or SAS (.sas7bdat,
// .xpt) data file.".
SourceFormat sniffSourceFormat(std::string_view firstBytes, const std::string& sourceName);

// What a person calls the file its first bytes begin: "SPSS system file (.sav)", "SPSS system
// file, zlib-compressed (.zsav)", "Stata file, release 118 (.dta)", "SAS transport file,
// version 8 (.xpt)", "SAS data set (.sas7bdat)", "SPSS portable file (.por)"; empty for none.
std::string sourceFormatText(std::string_view firstBytes);

// Whether the bytes begin as a SAS format catalog does.
bool isSasCatalog(std::string_view firstBytes);

} // namespace lumetra
