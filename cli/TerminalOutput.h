#pragma once

#include <cstdio>
#include <string_view>

namespace lumetra::cli {

// The one way the command line writes words for a person, on standard output or standard error.
// A file's names, labels and texts are untrusted and a terminal obeys escape sequences, so every
// control character but the line feed and the tab is shown as "\xHH" (orvo::terminalText), and
// bytes that are no UTF-8 as U+FFFD. What a conversion writes to standard output (-o -) is data,
// not words, and goes around this as the bytes it is, unless standard output is a terminal.
void printOut(std::string_view text);
void printError(std::string_view text);
void printTo(std::FILE* stream, std::string_view text);
// JSON for machines, on standard output: "\xHH" would make it invalid, so the control characters
// its writer leaves as they are (DEL and the C1 controls; the others it escapes already) are
// written as JSON's own escapes (\u007f, \u009b), and bytes that are no UTF-8 as U+FFFD. The
// JSON means the same and holds nothing a terminal acts on.
void printJson(std::string_view json);

} // namespace lumetra::cli
