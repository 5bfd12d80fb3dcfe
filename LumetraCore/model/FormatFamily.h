#pragma once

#include <string>
#include <string_view>

namespace lumetra {

// Whose conventions a variable's display format follows. SPSS and Stata formats tell themselves
// apart by their spelling; SAS shares names with SPSS (DATE, TIME, DATETIME) but counts days and
// seconds from 1960, so its variables say so.
enum class FormatFamily { spssOrStata, sas };

// The name of a SAS format without its width and decimals, in capitals: "DATE9." → "DATE",
// "e8601da10." → "E8601DA", "$SEX10." → "$SEX", "YESNO" → "YESNO". A catalog keys its value
// labels by this name.
std::string sasFormatName(std::string_view format);

} // namespace lumetra
