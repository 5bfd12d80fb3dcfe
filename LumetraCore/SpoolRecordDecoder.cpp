/*
 * Turns one JSON row record into cell views by matching an exact byte layout instead of parsing
 * JSON in general. decodeSpoolRecord walks the record once with a Cursor, which moves forward as
 * each expected literal, number or string is consumed, and the first mismatch ends the walk with
 * false. A text without escapes becomes a view into the record itself; one with escapes is rebuilt
 * in the caller's scratch string.
 */
#include "LumetraCore/SpoolRecordDecoder.h"

#include <charconv>
#include <cstring>

namespace lumetra {

namespace {

// The heads must match byte for byte, so a space or another key order makes the decoder refuse the
// record.
constexpr std::string_view numberHead = "{\"number\":{\"_0\":";
constexpr std::string_view textHead = "{\"text\":{\"_0\":";
constexpr std::string_view missingHead = "{\"missing\":{\"_0\":";

class Cursor {
public:
    explicit Cursor(std::string_view text) : at(text.data()), end(text.data() + text.size()) {}

    bool atEnd() const { return at == end; }
    char peek() const { return at < end ? *at : '\0'; }
    bool take(char c) {
        if (at < end && *at == c) {
            ++at;
            return true;
        }
        return false;
    }
    bool take(std::string_view literal) {
        // The remaining length is compared first, so memcmp stays inside the record. A failed
        // match leaves the cursor where it was, which lets the three heads be tried one after
        // another.
        if (static_cast<std::size_t>(end - at) >= literal.size() &&
            std::memcmp(at, literal.data(), literal.size()) == 0) {
            at += literal.size();
            return true;
        }
        return false;
    }

    bool number(double& value) {
        // from_chars ignores the locale and reports an overflowing number as an error, which
        // refuses the record. The cursor stops right after the last character used, so for 2.5}}
        // the braces are left for the caller to check.
        auto [next, error] = std::from_chars(at, end, value);
        if (error != std::errc()) {
            return false;
        }
        at = next;
        return true;
    }

    // A JSON string; escapes are undone into scratch.
    bool string(std::string_view& value, std::string& scratch) {
        if (!take('"')) {
            return false;
        }
        const char* start = at;
        while (at < end && *at != '"' && *at != '\\') {
            ++at;
        }
        if (at < end && *at == '"') {
            value = std::string_view(start, static_cast<std::size_t>(at - start));
            ++at;
            return true;
        }
        // The texts of a row share scratch, so this one's start is remembered and its view covers
        // just its own part. For the bytes a, backslash, n, b the plain a is copied first, then a
        // newline and b are appended.
        const std::size_t scratchStart = scratch.size();
        scratch.append(start, static_cast<std::size_t>(at - start));
        while (at < end) {
            char c = *at++;
            if (c == '"') {
                value = std::string_view(scratch).substr(scratchStart);
                return true;
            }
            if (c != '\\') {
                scratch += c;
                continue;
            }
            if (at == end) {
                return false;
            }
            switch (*at++) {
            case '"': scratch += '"'; break;
            case '\\': scratch += '\\'; break;
            case '/': scratch += '/'; break;
            case 'b': scratch += '\b'; break;
            case 'f': scratch += '\f'; break;
            case 'n': scratch += '\n'; break;
            case 'r': scratch += '\r'; break;
            case 't': scratch += '\t'; break;
            case 'u': {
                // Our writer only escapes control characters this way (\u00XX).
                unsigned code = 0;
                if (end - at < 4 || std::memcmp(at, "00", 2) != 0) {
                    return false;
                }
                // Both hex digits must be used up: 1f gives 31, while 1g stops one character early
                // and is refused. A code below 0x80 is a single UTF-8 byte, so a plain append is
                // enough.
                auto [next, error] = std::from_chars(at + 2, at + 4, code, 16);
                if (error != std::errc() || next != at + 4 || code >= 0x80) {
                    return false;
                }
                scratch += static_cast<char>(code);
                at += 4;
                break;
            }
            default: return false;
            }
        }
        return false;
    }

private:
    const char* at;
    const char* end;
};

} // namespace

bool decodeSpoolRecord(std::string_view record, std::vector<CellView>& cells, std::string& scratch) {
    cells.clear();
    scratch.clear();
    // Unescaping only shrinks text, so scratch never reallocates under the views handed out.
    scratch.reserve(record.size());
    Cursor cursor(record);
    if (!cursor.take('[')) {
        return false;
    }
    // An empty array is a row without cells; it succeeds provided nothing follows it.
    if (cursor.take(']')) {
        return cursor.atEnd();
    }
    for (;;) {
        CellView cell;
        if (cursor.take(numberHead)) {
            cell.kind = Cell::Case::number;
            if (!cursor.number(cell.number)) {
                return false;
            }
        } else if (cursor.take(textHead)) {
            cell.kind = Cell::Case::text;
            if (!cursor.string(cell.text, scratch)) {
                return false;
            }
        } else if (cursor.take(missingHead)) {
            cell.kind = Cell::Case::missing;
            if (!cursor.string(cell.text, scratch)) {
                return false;
            }
        } else {
            return false;
        }
        if (!cursor.take("}}")) {
            return false;
        }
        cells.push_back(cell);
        // Bytes after the closing bracket fail the record, and a comma must be followed by another
        // cell, so a trailing comma is refused too.
        if (cursor.take(']')) {
            return cursor.atEnd();
        }
        if (!cursor.take(',')) {
            return false;
        }
    }
}

} // namespace lumetra
