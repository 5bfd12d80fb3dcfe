#pragma once

#include "LumetraCore/ReaderReport.h"
#include "LumetraCore/TableReader.h"

#include "LumetraCore/ReaderOptions.h"

#include <filesystem>
#include <string>

namespace lumetra {

// Runs the sandboxed reader program on one already-open file: it parses with ReadStat, writes
// the rows into the table's spool, and reports the rest over a pipe. A crash, a hang or a
// garbled report there costs that one open, never the application.

// The reader program beside the running executable.
std::filesystem::path defaultReaderExecutable();

// Throws OrvoError "Cannot read “name”: the file is damaged (the reader stopped unexpectedly)."
// when the reader dies, hangs or reports nonsense, and a clear sentence when it is missing.
// Leaves no process behind on any path.
ReaderReport runReaderProcess(const ReaderProcessOptions& options, int inputDescriptor, int spoolDescriptor,
                              SourceFormat format, const std::string& sourceName,
                              const ProgressObserver& progress);

} // namespace lumetra
