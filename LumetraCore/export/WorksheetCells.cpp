#include "LumetraCore/export/WorksheetCells.h"

#include "LumetraCore/model/NumberText.h"
#include "OrvoKit/OrvoError.h"

#include <charconv>
#include <cmath>

namespace lumetra {

namespace {

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// "_" followed by "xHHHH_" reads back as an escape; such underscores must be escaped themselves.
bool startsEscapeLookAlike(std::string_view text, std::size_t underscore) {
    if (text.size() - underscore < 7) {
        return false;
    }
    const char* at = text.data() + underscore;
    return (at[1] == 'x' || at[1] == 'X') && isHexDigit(at[2]) && isHexDigit(at[3]) &&
           isHexDigit(at[4]) && isHexDigit(at[5]) && at[6] == '_';
}

std::size_t utf16Units(std::string_view text) {
    std::size_t units = 0;
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if ((byte & 0xC0) != 0x80) {
            units += byte >= 0xF0 ? 2 : 1; // four-byte sequences need a surrogate pair
        }
    }
    return units;
}

void appendHexEscape(orvo::ByteBuffer& out, unsigned code) {
    static constexpr char digits[] = "0123456789ABCDEF";
    char escape[7] = {'_',
                      'x',
                      digits[(code >> 12) & 15],
                      digits[(code >> 8) & 15],
                      digits[(code >> 4) & 15],
                      digits[code & 15],
                      '_'};
    out.append(std::string_view(escape, 7));
}

bool needsEscaping(std::string_view text) {
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || c == '_' || c == '&' || c == '<' || c == '>' || byte == 0xEF) {
            return true;
        }
    }
    return false;
}

} // namespace

void appendEscapedCellText(orvo::ByteBuffer& out, std::string_view text) {
    if (text.size() > maxCellTextUnits && utf16Units(text) > maxCellTextUnits) {
        throw orvo::OrvoError(
            "An Excel cell would exceed 32,767 characters. Choose JSON for this table.");
    }
    if (!needsEscaping(text)) {
        out.append(text);
        return;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const auto byte = static_cast<unsigned char>(c);
        if (c == '_' && startsEscapeLookAlike(text, i)) {
            out.append(std::string_view("_x005F_"));
        } else if (c == '&') {
            out.append(std::string_view("&amp;"));
        } else if (c == '<') {
            out.append(std::string_view("&lt;"));
        } else if (c == '>') {
            out.append(std::string_view("&gt;"));
        } else if (byte < 0x20 && c != '\t' && c != '\n') {
            appendHexEscape(out, byte);
        } else if (byte == 0xEF && i + 2 < text.size() && text[i + 1] == '\xBF' &&
                   (text[i + 2] == '\xBE' || text[i + 2] == '\xBF')) {
            // U+FFFE and U+FFFF are not characters XML may carry.
            appendHexEscape(out, text[i + 2] == '\xBE' ? 0xFFFE : 0xFFFF);
            i += 2;
        } else {
            out.append(c);
        }
    }
}

std::string escapeCellText(std::string_view text) {
    orvo::ByteBuffer out;
    appendEscapedCellText(out, text);
    return std::string(out.view());
}

bool isWorkbookNumber(double value, std::string_view displayText) {
    if (!std::isfinite(value) || (value == 0.0 && std::signbit(value))) {
        return false;
    }
    // The shortest text that reads back as the value has at most 15 significant digits exactly
    // when the value survives "%.15g": any shorter decimal lies within half an ulp, and at 15
    // digits the decimal grid is too coarse to hold a second such point.
    std::string_view mantissa = displayText.substr(0, displayText.find_first_of("eE"));
    std::size_t first = mantissa.find_first_not_of("-0.");
    if (first == std::string_view::npos) {
        return true; // zero
    }
    std::size_t last =
        mantissa.find_last_not_of(mantissa.find('.') == std::string_view::npos ? "0" : "");
    std::size_t digits = 0;
    for (std::size_t i = first; i <= last && i < mantissa.size(); ++i) {
        digits += mantissa[i] != '.';
    }
    if (digits <= 15) {
        return true;
    }
    if (displayText.find_first_of(".eE") != std::string_view::npos || std::fabs(value) < 9e15) {
        return false;
    }
    // Whole numbers from 9e15 on are shown with all their integer digits, not the shortest ones,
    // so for them the rule is applied as written.
    char text[32];
    char* end = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 15).ptr;
    double back = 0;
    auto [parsedEnd, error] = std::from_chars(text, end, back);
    return error == std::errc() && parsedEnd == end && back == value;
}

void appendInlineStringCell(orvo::ByteBuffer& out, std::string_view text) {
    out.append(std::string_view("<c t=\"inlineStr\"><is><t xml:space=\"preserve\">"));
    appendEscapedCellText(out, text);
    out.append(std::string_view("</t></is></c>"));
}

void appendWorksheetCell(orvo::ByteBuffer& out, const CellView& cell) {
    if (cell.kind != Cell::Case::number) {
        appendInlineStringCell(out, cell.text);
        return;
    }
    char buffer[maxNumberTextLength];
    std::string_view text = cell.numberDisplayText(buffer);
    if (!isWorkbookNumber(cell.number(), text)) {
        appendInlineStringCell(out, text);
        return;
    }
    out.append(std::string_view("<c><v>"));
    out.append(text);
    out.append(std::string_view("</v></c>"));
}

} // namespace lumetra
