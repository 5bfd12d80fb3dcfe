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

int variableColumnWidth(const QString& title) {
    return std::min(std::max(8 * graphemeCount(title) + 30, 88), 190);
}

} // namespace lumetra::app
