#pragma once

#include "LumetraCore/export/ExportFormatModule.h"

namespace lumetra {

// The export modules of SPSS and Stata files: the chosen variables with their whole
// dictionary, the cells exactly as stored (value labels and dates travel as the file's own),
// what the format cannot hold told in the job's report.
void writeSpssFile(const ExportJob& job);
void writeCompressedSpssFile(const ExportJob& job);
void writeStataFile(const ExportJob& job);

} // namespace lumetra
