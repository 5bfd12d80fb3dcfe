#include "LumetraDirect/grid/ColumnWidth.h"

#include <QTextBoundaryFinder>
#include <algorithm>

namespace lumetra::app {

int graphemeCount(const QString& text) {
    // Printable ASCII is one character per code unit; most names are, and a table of 100,000
    // of them is measured on the window's thread.
    if (std::all_of(text.begin(), text.end(),
                    [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7F; })) {
        return static_cast<int>(text.size());
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() >= 0) {
        ++count;
    }
    return count;
}

namespace {

int widthOfCharacters(int count) {
    return std::min(std::max(8 * count + 30, 88), 190);
}

} // namespace

int variableColumnWidth(const QString& title) {
    return widthOfCharacters(graphemeCount(title));
}

int fileColumnWidth(std::uint32_t characters) {
    return characters == 0 ? 0 : static_cast<int>(std::min<std::uint32_t>(characters, 36) * 8 + 16);
}

int variableColumnWidthOfUtf8(std::string_view title) {
    if (std::all_of(title.begin(), title.end(), [](char c) { return c >= 0x20 && c < 0x7F; })) {
        return widthOfCharacters(static_cast<int>(title.size()));
    }
    return variableColumnWidth(
        QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())));
}

} // namespace lumetra::app
