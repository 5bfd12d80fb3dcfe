#pragma once

#include <string>
#include <string_view>

namespace lumetra {

// Our own compact JSON encoder: it appends to a caller-owned buffer, so the hot paths
// (spool records, export rows) allocate nothing per value.

// A JSON string: quotes, backslashes, the solidus and control characters escaped;
// everything else (UTF-8 included) written as it is.
void appendJsonString(std::string& out, std::string_view text);

// A JSON number that reads back as exactly the same double.
// Throws JsonEncodingError for NaN and the infinities, which JSON cannot express.
void appendJsonNumber(std::string& out, double value);

} // namespace lumetra
