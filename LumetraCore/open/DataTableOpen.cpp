// DataTable::open lives with the rest of the application's half of reading a file: it is the
// one place that turns what the reader process reported into a table.
#include "LumetraCore/model/UnicodeText.h"
#include "LumetraCore/open/ReaderProcess.h"
#include "LumetraCore/open/SourceSniffer.h"
#include "LumetraCore/open/TableFromReport.h"
#include "LumetraCore/table/DataTable.h"
#include "OrvoKit/FileHandle.h"
#include "OrvoKit/OrvoError.h"
#include "OrvoKit/SystemError.h"
#include "OrvoKit/TemporaryDirectory.h"
#include "OrvoKit/Utf8.h"

#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>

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

// Opens a regular file for reading, and nothing else: opening a FIFO would block until a
// writer comes, and a device is no data file. O_NONBLOCK keeps the open itself from blocking;
// the flag is cleared once the file is known to be regular.
orvo::FileHandle openRegularFile(const std::filesystem::path& path, FileIdentity& identity) {
    orvo::FileHandle input(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!input.isOpen()) {
        orvo::throwSystemError("Cannot open " + orvo::quotedFileName(path));
    }
    struct stat status {};
    if (::fstat(input.descriptor(), &status) != 0) {
        orvo::throwSystemError("Cannot open " + orvo::quotedFileName(path));
    }
    if (!S_ISREG(status.st_mode)) {
        throw orvo::OrvoError("Cannot open " + orvo::quotedFileName(path) +
                              ": it is not a regular file.");
    }
    const int flags = ::fcntl(input.descriptor(), F_GETFL);
    if (flags < 0 || ::fcntl(input.descriptor(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
        orvo::throwSystemError("Cannot open " + orvo::quotedFileName(path));
    }
    identity = FileIdentity{status.st_dev, status.st_ino};
    return input;
}

// Refuses an encoding name iconv does not know before a reader is started for it.
void checkEncoding(const std::string& encoding, const std::filesystem::path& path) {
    if (encoding.empty()) {
        return;
    }
    const iconv_t converter = ::iconv_open("UTF-8", encoding.c_str());
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        throw orvo::OrvoError("Cannot open " + orvo::quotedFileName(path) + " as \u201C" +
                              orvo::printableText(encoding) +
                              "\u201D: this system knows no text encoding of that name.");
    }
    ::iconv_close(converter);
}

} // namespace

std::shared_ptr<const DataTable> DataTable::open(const std::filesystem::path& path,
                                                 const ProgressObserver& progress,
                                                 std::stop_token stop,
                                                 const ReaderProcessOptions& reader) {
    checkEncoding(reader.encoding, path);
    FileIdentity identity;
    orvo::FileHandle input = openRegularFile(path, identity);
    const SourceFormat format = sniffSourceFormat(readFirstBytes(input, path));
    // File names are bytes; the table's name is shown and written as UTF-8.
    const std::string source = utf8FromFile(path.filename().string());
    RowSpool spool(orvo::temporaryDirectory());
    ReaderReport report = runReaderProcess(reader, input.descriptor(), spool.descriptor(), format,
                                           source, progress, std::move(stop));
    if (report.failure) {
        report.failure->raise();
    }
    try {
        return tableFromReport(source, std::move(report), std::move(spool), identity,
                               reader.encoding);
    } catch (const orvo::OrvoError&) {
        throw orvo::OrvoError(damagedFileSentence(source));
    }
}

} // namespace lumetra
