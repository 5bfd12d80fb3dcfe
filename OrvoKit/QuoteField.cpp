#include "OrvoKit/QuoteField.h"

#include "OrvoKit/Utf8.h"

#include <utf8proc.h>
#include <vector>

namespace orvo {

namespace {

// True when some occurrence of the separator forms a grapheme cluster on its own.
bool separatorStandsAlone(std::string_view field, char separator) {
    std::vector<utf8proc_int32_t> codePoints;
    forEachCodePoint(field, [&](utf8proc_int32_t codePoint, std::string_view, bool) {
        codePoints.push_back(codePoint);
        return true;
    });
    // breakBefore[i]: a cluster boundary lies between code points i-1 and i.
    std::vector<bool> breakBefore(codePoints.size() + 1, true);
    utf8proc_int32_t state = 0;
    for (std::size_t i = 1; i < codePoints.size(); ++i) {
        breakBefore[i] = utf8proc_grapheme_break_stateful(codePoints[i - 1], codePoints[i], &state);
    }
    for (std::size_t i = 0; i < codePoints.size(); ++i) {
        if (codePoints[i] == separator && breakBefore[i] && breakBefore[i + 1]) {
            return true;
        }
    }
    return false;
}

} // namespace

bool fieldNeedsQuotes(std::string_view field, char separator) {
    bool hasSeparator = false;
    for (char c : field) {
        // One test for the common case of an ordinary character.
        if (static_cast<unsigned char>(c) > '"' && c != separator) {
            continue;
        }
        if (c == '"' || c == '\n' || c == '\r') {
            return true;
        }
        hasSeparator |= c == separator;
    }
    if (!hasSeparator) {
        return false;
    }
    return isAscii(field) || separatorStandsAlone(field, separator);
}

std::string quoteField(std::string_view field, char separator) {
    if (!fieldNeedsQuotes(field, separator)) {
        return std::string(field);
    }
    std::string quoted;
    quoted.reserve(field.size() + 2);
    quoted += '"';
    for (char c : field) {
        if (c == '"') {
            quoted += '"';
        }
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

} // namespace orvo
