#include "LumetraDirect/grid/ColumnWidth.h"

#include <QTextBoundaryFinder>
#include <algorithm>

namespace lumetra::app {

int graphemeCount(const QString& text) {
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
