// DataTable::open lives with the rest of the application's half of reading a file: it is the
// one place that turns what the reader process reported into a table.
#include "LumetraCore/open/ReaderProcess.h"
#include "LumetraCore/open/SourceSniffer.h"
#include "LumetraCore/open/TableFromReport.h"
#include "LumetraCore/table/DataTable.h"
#include "OrvoKit/FileHandle.h"
#include "OrvoKit/OrvoError.h"
#include "OrvoKit/SystemError.h"
#include "OrvoKit/TemporaryDirectory.h"

#include <fcntl.h>

namespace lumetra {

namespace {

std::string readFirstBytes(const orvo::FileHandle& file, const std::filesystem::path& path) {
    std::string bytes(16, '\0');
    long count = file.readAt(std::as_writable_bytes(std::span(bytes)), 0);
    if (count < 0) {
        orvo::throwSystemError("Cannot read " + orvo::quotedFileName(path));
    }
    bytes.resize(static_cast<std::size_t>(count));
    return bytes;
}

} // namespace

std::shared_ptr<const DataTable> DataTable::open(const std::filesystem::path& path,
                                                 const ProgressObserver& progress,
                                                 std::stop_token stop,
                                                 const ReaderProcessOptions& reader) {
    orvo::FileHandle input(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!input.isOpen()) {
        orvo::throwSystemError("Cannot open " + orvo::quotedFileName(path));
    }
    const SourceFormat format = sniffSourceFormat(readFirstBytes(input, path));
    const std::string source = path.filename().string();
    RowSpool spool(orvo::temporaryDirectory());
    ReaderReport report = runReaderProcess(reader, input.descriptor(), spool.descriptor(), format,
                                           source, progress, std::move(stop));
    if (report.failure) {
        report.failure->raise();
    }
    try {
        return tableFromReport(source, std::move(report), std::move(spool));
    } catch (const orvo::OrvoError&) {
        throw orvo::OrvoError(damagedFileSentence(source));
    }
}

} // namespace lumetra
