/*
 * Escapes text or JSON for the terminal, then writes it by length to a C stream; no line end is
 * added, so callers bring their own.
 */
#include "cli/TerminalOutput.h"

#include "OrvoKit/Utf8.h"

namespace lumetra::cli {

void printTo(std::FILE* stream, std::string_view text) {
    const std::string shown = orvo::terminalText(text);
    std::fwrite(shown.data(), 1, shown.size(), stream);
}

void printJson(std::string_view json) {
    const std::string shown = orvo::terminalJson(json);
    std::fwrite(shown.data(), 1, shown.size(), stdout);
}

void printOut(std::string_view text) {
    printTo(stdout, text);
}

void printError(std::string_view text) {
    printTo(stderr, text);
}

} // namespace lumetra::cli
