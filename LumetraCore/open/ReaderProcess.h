#pragma once

#include "LumetraCore/helper/HelperProcess.h"
#include "LumetraCore/helper/HelperProtocol.h"
#include "LumetraCore/helper/ReaderReport.h"
#include "LumetraCore/model/FailureSentence.h"
#include "LumetraCore/model/HelperOptions.h"
#include "LumetraCore/model/Progress.h"

#include <filesystem>
#include <functional>
#include <stop_token>
#include <string>

namespace lumetra {

// Runs the sandboxed helper program's read on one already-open file: it parses with ReadStat,
// writes the rows into the table's spool, and reports the rest over a pipe. A crash, a hang or a
// garbled report there costs that one open, never the application.

// Throws OrvoError with damagedFileSentence when the reader dies, hangs or reports nonsense, the
// reader's failure (OrvoError or SystemError, naming the file) when it refuses the file, a clear
// sentence when it is missing, and OperationCancelled as soon as `stop` is requested. Leaves no
// process behind on any path.
ReaderReport runReaderProcess(const HelperOptions& options, int inputDescriptor,
                              int spoolDescriptor, SourceFormat format,
                              const std::string& sourceName, const ProgressObserver& progress,
                              std::stop_token stop = {},
                              const std::function<void(ReaderReport)>& firstRows = {});

} // namespace lumetra
