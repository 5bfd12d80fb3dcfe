#include "LumetraDirect/widgets/ShownText.h"

#include "OrvoKit/Utf8.h"

namespace lumetra::app {

namespace {

// C0 controls, DEL and the C1 controls' UTF-8 (C2 80 … C2 9F). Nearly every text has none, and
// is made a QString without a copy through the escaping.
bool holdsControlCharacter(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte == 0x7F ||
            (byte == 0xC2 && i + 1 < text.size() &&
             static_cast<unsigned char>(text[i + 1]) < 0xA0)) {
            return true;
        }
    }
    return false;
}

} // namespace

QString shownText(std::string_view text) {
    if (!holdsControlCharacter(text)) {
        return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    }
    const std::string printable = orvo::printableText(text);
    return QString::fromUtf8(printable.data(), static_cast<qsizetype>(printable.size()));
}

} // namespace lumetra::app
