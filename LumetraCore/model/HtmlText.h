#pragma once

#include <string>
#include <string_view>

namespace lumetra {

// Appends text (well-formed UTF-8, from a file) as HTML text or an attribute's value: markup
// characters become references, so that a label "<script>" is read as those letters, and
// control characters an HTML page may not hold become U+FFFD.
void appendHtml(std::string& out, std::string_view text);
std::string htmlText(std::string_view text);

} // namespace lumetra
