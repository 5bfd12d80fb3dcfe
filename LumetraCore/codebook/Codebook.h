#pragma once

#include "LumetraCore/export/ExportColumns.h"
#include "LumetraCore/model/Progress.h"
#include "LumetraCore/table/DataTable.h"

#include <filesystem>
#include <stop_token>
#include <string>

namespace lumetra {

// What a codebook says about where it came from, beyond the table.
struct CodebookSource {
    // The file read, whose first bytes name its format and version; none when not known.
    std::filesystem::path file = {};
    // Who made the codebook: "Lumetra 0.9.0", "lumetra-cli 0.9.0".
    std::string maker = "Lumetra";
    // The condition the rows were chosen by, as typed; empty for every row.
    std::string condition = {};
};

namespace Codebook {

// Writes the codebook of what options' view shows (its variables, its rows, its weight) as one
// self-contained HTML page: no script and nothing fetched, its style and charts inline, every
// text from the file escaped. The file (name, format, encoding, label, counts, weight, documents,
// attributes, response sets, condition), a table of contents with a tiny chart per variable,
// then each variable's entry (its dictionary, value labels with counts, missing values by code,
// statistics and chart) on a page of its own when printed.
//
// One pass over the rows computes every variable's figures; a table too wide for the values of
// all its columns to be held at once is read in as few passes as memory allows. The page is
// built in the staging folder and put in place in one atomic step: the destination is the whole
// new page or, after a failure or a stop (OperationCancelled), what it was. A destination that
// is the table's own file, or not a regular file, is refused before anything is written.
void write(const DataTable& table, const std::filesystem::path& destination,
           const ExportOptions& options = {}, const CodebookSource& source = {},
           const ProgressObserver& progress = {}, std::stop_token stop = {});

// The same page written to a descriptor that is already open (standard output), which is left
// open; it is built whole in the staging folder first, so a failure writes nothing of it.
void writeToStream(const DataTable& table, int descriptor, const ExportOptions& options = {},
                   const CodebookSource& source = {}, const ProgressObserver& progress = {},
                   std::stop_token stop = {});

} // namespace Codebook

} // namespace lumetra
