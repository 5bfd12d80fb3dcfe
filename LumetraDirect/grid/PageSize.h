#pragma once

#include <cstdint>

namespace lumetra::app {

// Rows on one page of the grid; the paging bar counts in the same pages.
inline constexpr std::int64_t rowsPerPage = 200;

} // namespace lumetra::app
