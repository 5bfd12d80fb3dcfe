#pragma once

#include "LumetraCore/export/ExportFormatModule.h"

namespace lumetra {

// CSV and TSV: a header line of variable names, then one line per row of each cell's
// displayText, fields quoted where needed, every line ending in CR LF.
void writeCommaSeparated(const ExportJob& job);
void writeTabSeparated(const ExportJob& job);

} // namespace lumetra
