#pragma once

#include <cstdio>
#include <string_view>

namespace lumetra::cli {

// The one way the command line writes words for a person, on standard output or standard error.
// A file's names, labels and texts are untrusted and a terminal obeys escape sequences, so every
// control character but the line feed and the tab is shown as "\xHH" (orvo::terminalText), and
// bytes that are no UTF-8 as U+FFFD. What a conversion writes to standard output (-o -) is data,
// not words, and goes around this as the bytes it is.
void printOut(std::string_view text);
void printError(std::string_view text);
void printTo(std::FILE* stream, std::string_view text);

} // namespace lumetra::cli
