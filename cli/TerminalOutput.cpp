#include "cli/TerminalOutput.h"

#include "OrvoKit/Utf8.h"

namespace lumetra::cli {

void printTo(std::FILE* stream, std::string_view text) {
    const std::string shown = orvo::terminalText(text);
    std::fwrite(shown.data(), 1, shown.size(), stream);
}

void printJson(std::string_view json) {
    std::string shown;
    shown.reserve(json.size());
    orvo::forEachCodePoint(
        json, [&](utf8proc_int32_t codePoint, std::string_view bytes, bool wellFormed) {
            if (!wellFormed) {
                shown += "\xEF\xBF\xBD";
            } else if (orvo::isControlCharacter(codePoint) && codePoint != '\n' &&
                       codePoint != '\t') { // the JSON's own white space
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(codePoint));
                shown += escaped;
            } else {
                shown += bytes;
            }
            return true;
        });
    std::fwrite(shown.data(), 1, shown.size(), stdout);
}

void printOut(std::string_view text) {
    printTo(stdout, text);
}

void printError(std::string_view text) {
    printTo(stderr, text);
}

} // namespace lumetra::cli
