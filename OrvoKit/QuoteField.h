#pragma once

#include <string>
#include <string_view>

namespace orvo {

// Whether a delimited-text field must be quoted: it holds a double quote, a line feed or a
// carriage return, or one of its user-perceived characters is the separator itself (a comma
// carrying a combining mark is a different character and needs no quotes).
bool fieldNeedsQuotes(std::string_view field, char separator);

// The field as it must appear in a line: unchanged, or in double quotes with inner double
// quotes doubled.
std::string quoteField(std::string_view field, char separator);

} // namespace orvo
