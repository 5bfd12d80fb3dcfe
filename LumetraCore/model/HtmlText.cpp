/*
 * Escapes text byte by byte for HTML, either onto an existing string or into a new one.
 */
#include "LumetraCore/model/HtmlText.h"

namespace lumetra {

void appendHtml(std::string& out, std::string_view text) {
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        case '\t':
        case '\n':
            out += c;
            break;
        default:
            // The cast matters where char is signed: the bytes of a UTF-8 sequence, 0x80 and up,
            // would be negative there and count as control characters. They are copied unchanged
            // below.
            if ((static_cast<unsigned char>(c) < 0x20 && c != '\r') || c == 0x7f) {
                out += "\uFFFD";
            } else if (c == '\r') {
                out += '\n';
            } else {
                out += c;
            }
        }
    }
}

std::string htmlText(std::string_view text) {
    std::string out;
    appendHtml(out, text);
    return out;
}

} // namespace lumetra
