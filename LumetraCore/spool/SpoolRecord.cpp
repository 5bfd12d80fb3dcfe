/*
 * Turns rows of cells into spool records and back. Reading is one forward pass of a Cursor in
 * decodeSpoolRecord, which accepts just the writer's own layout and hands out views instead of
 * copies. SpoolRecordDecoder wraps that pass: when it refuses a record, the whole record goes to
 * decodeRowJson, so a false from the fast pass means a slower route, not yet an error. The
 * decoder's cell list and scratch text are reused from call to call, so views must be used or
 * copied before the next one.
 */
#include "LumetraCore/spool/SpoolRecord.h"

#include "LumetraCore/model/CellJson.h"

#include <charconv>
#include <cstdint>
#include <cstring>

namespace lumetra {

namespace {

// One comparison covers both bounds: the cast wraps anything below '0' to a large value, so '/'
// gives 255 and ':' gives 10, and both fail.
bool isDigit(char c) {
    return static_cast<unsigned char>(c - '0') < 10;
}

// A take that does not match leaves the position where it was, so callers can try one alternative
// after another. numberText and string may stop midway when they fail; the record is then given
// up.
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
        if (static_cast<std::size_t>(end - at) >= literal.size() &&
            std::memcmp(at, literal.data(), literal.size()) == 0) {
            at += literal.size();
            return true;
        }
        return false;
    }

    // The text of a number, which must follow JSON's grammar
    //   -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
    // Parsing waits until someone needs the value.
    bool numberText(std::string_view& text) {
        const char* start = at;
        take('-');
        // A leading zero stands alone: of 012 just the 0 is taken, and the caller then refuses the
        // record because it finds 12 where the closing braces must be.
        if (!take('0') && !digits()) {
            return false;
        }
        if (take('.') && !digits()) {
            return false;
        }
        if (take('e') || take('E')) {
            if (!take('+')) {
                take('-');
            }
            if (!digits()) {
                return false;
            }
        }
        text = std::string_view(start, static_cast<std::size_t>(at - start));
        return true;
    }

    // A JSON string; escapes are undone into scratch.
    bool string(std::string_view& value, std::string& scratch) {
        if (!take('"')) {
            return false;
        }
        const char* start = at;
        // Most texts have no escape: two memchr scans find that out fastest.
        const auto* quote =
            static_cast<const char*>(std::memchr(at, '"', static_cast<std::size_t>(end - at)));
        if (quote == nullptr) {
            return false;
        }
        // With no backslash before the first quote, that quote is the real end and the view can
        // point straight into the record. Otherwise the quote may itself be escaped, so the loop
        // below searches byte by byte.
        if (std::memchr(at, '\\', static_cast<std::size_t>(quote - at)) == nullptr) {
            value = std::string_view(start, static_cast<std::size_t>(quote - start));
            at = quote + 1;
            return true;
        }
        // The escaped texts of a record share scratch, so this one begins where the previous one
        // ended; clearing scratch here would break the earlier views.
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
            case '"':
                scratch += '"';
                break;
            case '\\':
                scratch += '\\';
                break;
            case '/':
                scratch += '/';
                break;
            case 'b':
                scratch += '\b';
                break;
            case 'f':
                scratch += '\f';
                break;
            case 'n':
                scratch += '\n';
                break;
            case 'r':
                scratch += '\r';
                break;
            case 't':
                scratch += '\t';
                break;
            case 'u': {
                // Our writer only escapes control characters this way (\u00XX).
                unsigned code = 0;
                if (end - at < 4 || std::memcmp(at, "00", 2) != 0) {
                    return false;
                }
                // Both hex digits must be consumed: 1g stops after the 1 and is refused. Codes
                // from 0x80 up are refused too, since UTF-8 needs two bytes for them and one char
                // is appended here.
                auto [next, error] = std::from_chars(at + 2, at + 4, code, 16);
                if (error != std::errc() || next != at + 4 || code >= 0x80) {
                    return false;
                }
                scratch += static_cast<char>(code);
                at += 4;
                break;
            }
            default:
                return false;
            }
        }
        return false;
    }

private:
    bool digits() {
        const char* first = at;
        while (at < end && isDigit(*at)) {
            ++at;
        }
        return at > first;
    }

    const char* at;
    const char* end;
};

} // namespace

bool decodeSpoolRecord(std::string_view record, std::vector<CellView>& cells,
                       std::string& scratch) {
    return decodeSpoolRecord(record, cells, scratch, 0, SIZE_MAX);
}

// Cells before first are still parsed, as nothing in the record tells where a cell starts. A first
// beyond the last cell gives true with no cells.
bool decodeSpoolRecord(std::string_view record, std::vector<CellView>& cells, std::string& scratch,
                       std::size_t first, std::size_t count) {
    cells.clear();
    if (count == 0) {
        return true;
    }
    std::size_t position = 0;
    scratch.clear();
    // Unescaping only shrinks text, so scratch never reallocates under the views handed out.
    scratch.reserve(record.size());
    Cursor cursor(record);
    if (!cursor.take('[')) {
        return false;
    }
    if (cursor.take(']')) {
        return cursor.atEnd();
    }
    for (;;) {
        CellView cell;
        std::string_view text;
        if (cursor.take(numberCellHead)) {
            if (!cursor.numberText(text)) {
                return false;
            }
            cell = CellView::ofEncodedNumber(text);
        } else if (cursor.take(textCellHead)) {
            if (!cursor.string(text, scratch)) {
                return false;
            }
            cell = CellView::ofText(Cell::Case::text, text);
        } else if (cursor.take(missingCellHead)) {
            if (!cursor.string(text, scratch)) {
                return false;
            }
            cell = CellView::ofText(Cell::Case::missing, text);
        } else {
            return false;
        }
        if (!cursor.take("}}")) {
            return false;
        }
        // With first 2 and count 3, positions 0 and 1 are passed over, 2 to 4 are kept, and the
        // return comes before the byte after cell 4 is looked at.
        if (position++ >= first) {
            cells.push_back(cell);
            if (cells.size() == count) {
                return true;
            }
        }
        if (cursor.take(']')) {
            return cursor.atEnd();
        }
        if (!cursor.take(',')) {
            return false;
        }
    }
}

// A row without cells becomes [], which decodeSpoolRecord accepts as a row of none.
std::string spoolRecord(std::span<const Cell> cells) {
    orvo::ByteBuffer buffer;
    SpoolRecordWriter writer(buffer);
    for (const Cell& cell : cells) {
        switch (cell.kind()) {
        case Cell::Case::number:
            writer.number(*cell.numberValue());
            break;
        case Cell::Case::text:
            writer.text(cell.string());
            break;
        case Cell::Case::missing:
            writer.missing(cell.string());
            break;
        }
    }
    writer.endRecord();
    return std::string(buffer.data(), buffer.size());
}

const std::vector<CellView>& SpoolRecordDecoder::decode(std::string_view record) {
    if (decodeSpoolRecord(record, cells, scratch)) {
        return cells;
    }
    // Not our writer's layout: the general decoder either copes or says what is wrong.
    fallbackCells = decodeRowJson(record);
    // The refused pass may have left some cells behind, so the list starts afresh. The views are
    // made from fallbackCells, a member, so that what they refer to outlives this call.
    cells.clear();
    for (const Cell& cell : fallbackCells) {
        cells.push_back(CellView::of(cell));
    }
    return cells;
}

const std::vector<CellView>& SpoolRecordDecoder::decodeFirst(std::string_view record,
                                                             std::size_t count) {
    if (decodeSpoolRecord(record, cells, scratch, 0, count)) {
        return cells;
    }
    decode(record);
    // The minimum keeps resize from growing the list: a record of 3 cells asked for 5 stays at 3
    // instead of gaining two default ones.
    cells.resize(std::min(cells.size(), count));
    return cells;
}

std::vector<Cell> SpoolRecordDecoder::decodeCells(std::string_view record) {
    std::vector<Cell> result;
    for (const CellView& cell : decode(record)) {
        result.push_back(cell.toCell());
    }
    return result;
}

std::vector<Cell> SpoolRecordDecoder::decodeCells(std::string_view record, std::size_t first,
                                                  std::size_t count) {
    std::vector<Cell> result;
    if (decodeSpoolRecord(record, cells, scratch, first, count)) {
        result.reserve(cells.size());
        for (const CellView& cell : cells) {
            result.push_back(cell.toCell());
        }
        return result;
    }
    const std::vector<CellView>& all = decode(record);
    // Clamping first and then limiting count to what remains avoids the sum first + count, which
    // could overflow. With 5 cells, first 3 and count 10 give begin 3 and end 5; first 8 gives 5
    // and 5, an empty result.
    const std::size_t begin = std::min(first, all.size());
    const std::size_t end = begin + std::min(count, all.size() - begin);
    for (std::size_t column = begin; column < end; ++column) {
        result.push_back(all[column].toCell());
    }
    return result;
}

} // namespace lumetra
