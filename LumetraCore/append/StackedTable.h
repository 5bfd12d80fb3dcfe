#pragma once

#include "LumetraCore/append/AppendPlan.h"
#include "LumetraCore/model/HelperOptions.h"
#include "LumetraCore/model/Progress.h"
#include "LumetraCore/table/DataTable.h"

#include <filesystem>
#include <memory>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

namespace lumetra {

// The dictionary of each file, read without its rows (so planning thousands of files costs
// their dictionaries only), named as the plan names them: by file name, or by the path as given
// where two files share a name. progress counts the files read. Throws what DataTable::open
// throws.
std::vector<AppendSource> readAppendSources(std::span<const std::filesystem::path> files,
                                            const ProgressObserver& progress = {},
                                            std::stop_token stop = {},
                                            const HelperOptions& reader = {});

// Reads the files one after another and writes their rows, as the plan maps them, into one
// spool: the stacked table, called `name`. The next file is read while one's rows are copied, so
// at most two are open at a time; progress tells the fraction of all the files' bytes read, the
// rows stacked so far and the file stacked now.
// Throws what DataTable::open throws, OperationCancelled once `stop` is requested, and OrvoError
// when a file's dictionary is no longer the one the plan was made from.
std::shared_ptr<const DataTable> stackFiles(std::span<const std::filesystem::path> files,
                                            const AppendPlan& plan, std::string name,
                                            const ProgressObserver& progress = {},
                                            std::stop_token stop = {},
                                            const HelperOptions& reader = {});

// Refuses a destination that is one of the files to stack (through any link or hard link),
// before anything is read: writing the result over a wave would lose that wave.
void refuseStackingOntoSource(const std::filesystem::path& destination,
                              std::span<const std::filesystem::path> files);

} // namespace lumetra
