#pragma once

#include "LumetraCore/DataTable.h"
#include "LumetraCore/TableExport.h"
#include "LumetraCore/TextSink.h"

namespace lumetra {

// The body of a CSV or TSV export: a header line of variable names, then one line per row of
// each cell's displayText, fields quoted where needed, every line ending in CR LF.
void writeDelimited(const DataTable& table, TextSink& sink, char separator,
                    const ExportProgress& progress);

} // namespace lumetra
