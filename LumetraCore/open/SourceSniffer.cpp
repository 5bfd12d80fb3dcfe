#include "LumetraCore/open/SourceSniffer.h"

#include "OrvoKit/OrvoError.h"

namespace lumetra {

SourceFormat sniffSourceFormat(std::string_view firstBytes) {
    if (firstBytes.starts_with("$FL2") || firstBytes.starts_with("$FL3")) {
        return SourceFormat::spss;
    }
    if (firstBytes.starts_with("<stata_dta>")) {
        return SourceFormat::stata;
    }
    throw orvo::OrvoError("Expected an SPSS SAV or Stata 117\u2013119 DTA file.");
}

} // namespace lumetra
