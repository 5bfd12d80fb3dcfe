#pragma once

#include "LumetraCore/export/ExportColumns.h"
#include "LumetraCore/export/TableFormat.h"
#include "LumetraCore/model/HelperOptions.h"
#include "LumetraCore/model/Progress.h"
#include "LumetraCore/view/View.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <stop_token>
#include <string>
#include <vector>

namespace lumetra {

// Converts every source, one table at a time, into a new folder "Converted XXXXXXXX" inside
// destination, as "001-<base name>.<extension>", "002-…", …, and returns that folder. The first
// failure stops the run, removes the folder with all it holds, and is thrown as a sentence
// naming the file it concerns; a stop request does the same and throws OperationCancelled.
//
// Progress counts files (done of total, the source being converted in `file`), its fraction
// moving on within each file as it is read and written. A file that converts with a warning
// (a SAS format catalog that could not be used) has it told to `warn`, as a sentence, and so
// has each change an SPSS, Stata, SAS transport or Parquet file made to it (“a.sav”, “q1”: renamed
// to …). Each file is written as `choice` shows it, resolved against that file's table; the view
// of options is not used.
std::filesystem::path convertBatch(const std::vector<std::filesystem::path>& sources,
                                   const std::filesystem::path& destination, TableFormat format,
                                   const ProgressObserver& progress = {}, std::stop_token stop = {},
                                   const HelperOptions& reader = {},
                                   const ExportOptions& options = {},
                                   const std::function<void(const std::string&)>& warn = {},
                                   const ViewChoice& choice = {});

// "%03d-" + the source's name without its last extension + "." + the format's extension.
std::string batchFileName(std::size_t position, const std::filesystem::path& source,
                          TableFormat format);

// "Exported <n> files as CSV.", "… as Stata (.dta)."
std::string batchSuccessMessage(std::size_t fileCount, TableFormat format);

} // namespace lumetra
