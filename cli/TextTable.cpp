/*
 * Lays out text in columns measured in terminal cells rather than bytes. Cells are escaped and cut
 * on their way in, so render only has to measure and pad what is stored. Columns must be added
 * before rows, because addRow fits each row to the columns there are at that moment.
 */
#include "cli/TextTable.h"

#include "OrvoKit/Utf8.h"

#include <algorithm>
#include <utf8proc.h>

namespace lumetra::cli {

namespace {

// A negative width would become a huge size_t, hence the floor of 0.
std::size_t codePointWidth(utf8proc_int32_t codePoint) {
    return static_cast<std::size_t>(std::max(0, utf8proc_charwidth(codePoint)));
}

} // namespace

std::size_t displayWidth(std::string_view text) {
    std::size_t width = 0;
    orvo::forEachCodePoint(text, [&](utf8proc_int32_t codePoint, std::string_view, bool) {
        width += codePointWidth(codePoint);
        return true;
    });
    return width;
}

std::string fitToWidth(std::string_view text, std::size_t maxWidth) {
    // A cell is one line: its line feeds and tabs are escaped too.
    const std::string printable = orvo::printableText(text);
    std::string fitted;
    std::size_t width = 0;
    const bool needsCut = displayWidth(printable) > maxWidth;
    // One cell is kept for the ellipsis: "abcdefg" at maxWidth 5 has a budget of 4 and becomes
    // "abcd…". The test for 0 keeps the subtraction from wrapping round.
    const std::size_t budget = needsCut && maxWidth > 0 ? maxWidth - 1 : maxWidth;
    orvo::forEachCodePoint(printable,
                           [&](utf8proc_int32_t codePoint, std::string_view bytes, bool) {
                               std::size_t cellWidth = codePointWidth(codePoint);
                               // A combining mark has width 0, so it still joins its letter when
                               // the budget is used up.
                               if (width + cellWidth > budget) {
                                   return false;
                               }
                               width += cellWidth;
                               fitted += bytes;
                               return true;
                           });
    if (needsCut) {
        fitted += "\u2026";
    }
    return fitted;
}

void TextTable::addColumn(std::string heading, Align align, std::size_t maxWidth) {
    // The heading is escaped but not cut: maxWidth limits the cells only.
    columns.push_back({orvo::printableText(heading), align, maxWidth});
}

void TextTable::addRow(std::vector<std::string> cells) {
    // A short row is filled up with empty cells; a long one loses its extra cells.
    cells.resize(columns.size());
    for (std::size_t i = 0; i < cells.size(); ++i) {
        cells[i] = fitToWidth(cells[i], columns[i].maxWidth);
    }
    rows.push_back(std::move(cells));
}

std::string TextTable::render() const {
    std::vector<std::size_t> widths;
    for (const Column& column : columns) {
        widths.push_back(displayWidth(column.heading));
    }
    for (const auto& row : rows) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            widths[i] = std::max(widths[i], displayWidth(row[i]));
        }
    }
    std::string out;
    auto appendLine = [&](const std::vector<std::string>& cells) {
        std::string line;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            // widths[i] is the largest width in the column, heading included, so this cannot go
            // below zero.
            std::string padding(widths[i] - displayWidth(cells[i]), ' ');
            if (i > 0) {
                line += "  ";
            }
            line += columns[i].align == Align::right ? padding + cells[i] : cells[i] + padding;
        }
        while (!line.empty() && line.back() == ' ') {
            line.pop_back();
        }
        out += line;
        out += '\n';
    };
    std::vector<std::string> headings;
    for (const Column& column : columns) {
        headings.push_back(column.heading);
    }
    appendLine(headings);
    for (const auto& row : rows) {
        appendLine(row);
    }
    return out;
}

} // namespace lumetra::cli
