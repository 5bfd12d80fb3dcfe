#pragma once

#include <filesystem>

namespace lumetra::tools {

// "terminal-escapes.dta": a Stata file whose variable names (one of them a weight's), variable
// label, value label and text cell hold control characters and terminal escape sequences (one
// sets a terminal's title), as a hostile file would. ReadStat's writer refuses such names, so the
// file is written with stand-ins of the same length, whose bytes are then replaced. (An SPSS
// file cannot carry them: ReadStat refuses its names.)
void writeTerminalEscapeFixture(const std::filesystem::path& path);

} // namespace lumetra::tools
