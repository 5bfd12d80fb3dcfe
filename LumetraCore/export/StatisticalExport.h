#pragma once

#include "LumetraCore/export/ExportFormatModule.h"

namespace lumetra {

// The export module of SPSS, Stata and SAS transport files (the job's format names which): the
// chosen variables with their whole dictionary, the cells exactly as stored (value labels and dates
// travel as the file's own), what the format cannot hold told in the job's report.
void writeStatisticalExport(const ExportJob& job);

} // namespace lumetra
