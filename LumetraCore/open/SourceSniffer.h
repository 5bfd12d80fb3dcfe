#pragma once

#include "LumetraCore/open/ReaderProtocol.h"

#include <string_view>

namespace lumetra {

// Decides the format from a file's first bytes ("$FL2", "$FL3" or "<stata_dta>").
// Throws OrvoError "Expected an SPSS SAV or Stata 117–119 DTA file." for anything else.
SourceFormat sniffSourceFormat(std::string_view firstBytes);

} // namespace lumetra
