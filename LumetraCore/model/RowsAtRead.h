#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lumetra {

// Which of a file's rows a table holds when a condition chose them as the file was read
// (HelperOptions::condition): the condition, how many rows the file has, and the number in the
// file (from 0) of each row held, ascending. An empty condition: every row, as the file has them.
struct RowsAtRead {
    std::string condition;
    std::int64_t fileRowCount = 0;
    std::vector<std::uint64_t> fileRows;
};

} // namespace lumetra
