#pragma once

#include "LumetraCore/export/ExportFormatModule.h"

namespace lumetra {

// Writes the export as a Parquet file, streamed from the row spool in row groups of at most
// 131,072 rows or 64 MB of values, whichever comes first: memory stays within about twice
// that, whatever the row count. The whole dictionary travels in the file's key-value metadata
// as JSON ("lumetra.dictionary", as `describe --json` prints it), the missing codes'
// counts beside it ("lumetra.missing"), and each column's label and format in its chunks'
// metadata. job.report gets what Parquet could not hold natively.
void writeParquet(const ExportJob& job);

} // namespace lumetra
