#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lumetra::cli {

// Columns aligned by the width a terminal gives each character (East Asian wide characters
// take two cells, combining marks none), so non-ASCII names and labels line up.
class TextTable {
public:
    enum class Align { left, right };

    void addColumn(std::string heading, Align align = Align::left, std::size_t maxWidth = 40);
    void addRow(std::vector<std::string> cells);
    std::string render() const;

private:
    struct Column {
        std::string heading;
        Align align;
        std::size_t maxWidth;
    };
    std::vector<Column> columns;
    std::vector<std::vector<std::string>> rows;
};

// Width of UTF-8 text in terminal cells.
std::size_t displayWidth(std::string_view text);

// Text fit for one table cell: control characters shown as "\xHH" (orvo::printableText), cut to
// maxWidth with "…".
std::string fitToWidth(std::string_view text, std::size_t maxWidth);

} // namespace lumetra::cli
