#pragma once

#include <QString>
#include <string_view>

namespace lumetra::app {

// A file's name, label or text as the window shows it: its control characters "\xHH", as the
// command line shows them (orvo::printableText), so that a label holding a line feed or an escape
// sequence cannot break a row's layout or hide what it says.
QString shownText(std::string_view text);

} // namespace lumetra::app
