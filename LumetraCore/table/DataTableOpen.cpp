// DataTable::open lives with the rest of the application's half of reading a file: it is the
// one place that turns what the helper reported into a table.
#include "LumetraCore/model/UnicodeText.h"
#include "LumetraCore/open/CatalogLabels.h"
#include "LumetraCore/open/ReaderProcess.h"
#include "LumetraCore/open/SourceFile.h"
#include "LumetraCore/open/SourceSniffer.h"
#include "LumetraCore/table/DataTable.h"
#include "LumetraCore/table/TableFromReport.h"
#include "OrvoKit/FileHandle.h"
#include "OrvoKit/OrvoError.h"
#include "OrvoKit/SystemError.h"
#include "OrvoKit/TemporaryDirectory.h"
#include "OrvoKit/Utf8.h"

#include <cerrno>
#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>

namespace lumetra {

namespace {

// Refuses an encoding name iconv does not know before a reader is started for it.
void checkEncoding(const std::string& encoding, const std::filesystem::path& path) {
    if (encoding.empty()) {
        return;
    }
    const iconv_t converter = ::iconv_open("UTF-8", encoding.c_str());
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        throw orvo::OrvoError(orvo::aboutFile("Cannot open", path) + " as \u201C" +
                                  orvo::printableText(encoding) +
                                  "\u201D: this system knows no text encoding of that name.",
                              path);
    }
    ::iconv_close(converter);
}

} // namespace

std::shared_ptr<const DataTable> DataTable::open(const std::filesystem::path& path,
                                                 const ProgressObserver& progress,
                                                 std::stop_token stop, const HelperOptions& reader,
                                                 const FirstRowsObserver& firstRows) {
    checkEncoding(reader.encoding, path);
    FileIdentity identity;
    orvo::FileHandle input = openRegularFile(path, identity);
    // File names are bytes; the table's name is shown and written as UTF-8.
    const std::string source = utf8FromFile(path.filename().string());
    const SourceFormat format = sniffSourceFormat(readFirstBytes(input, path), source);
    const std::filesystem::path spoolFolder = orvo::temporaryDirectory();
    RowSpool spool(spoolFolder);
    std::function<void(ReaderReport)> showFirstRows;
    if (firstRows) {
        showFirstRows = [&](ReaderReport first) {
            // The first rows' table reads the same file through a descriptor of its own, while
            // the reader goes on writing past them.
            orvo::FileHandle duplicate(::fcntl(spool.descriptor(), F_DUPFD_CLOEXEC, 0));
            if (!duplicate.isOpen()) {
                return; // only the early look is lost
            }
            RowSpool rows(std::move(duplicate));
            rows.adoptFirstRecordEnds(std::move(first.recordEnds));
            firstRows(std::make_shared<const DataTable>(source, std::move(first.dictionary),
                                                        std::move(rows), identity,
                                                        TextDecoding{reader.encoding, 0}));
        };
    }
    ReaderReport report;
    try {
        report = runReaderProcess(reader, input.descriptor(), spool.descriptor(), format, source,
                                  progress, stop, showFirstRows);
    } catch (const orvo::SystemError& error) {
        // The reader writes nothing but the spool, so a full disk or a file-size limit it meets
        // is the temporary folder's: name it, as an export through that folder does.
        const std::error_code code = error.code();
        if (code == std::errc::no_space_on_device || code.value() == EDQUOT ||
            code == std::errc::file_too_large) {
            throw orvo::SystemError(code,
                                    orvo::aboutFile("Cannot read", path) +
                                        ": its rows do not fit in the temporary folder " +
                                        orvo::quotedPath(spoolFolder),
                                    path);
        }
        throw;
    }
    LabelCatalog catalog =
        takeCatalogLabels(report.dictionary, path, format, reader, std::move(stop));
    try {
        // A reader asked for some columns that reports others has not read the file as asked.
        if (!reader.columns.empty() && !reader.dictionaryOnly &&
            report.dictionary.variables.size() != reader.columns.size()) {
            throw orvo::OrvoError("The reader sent other columns than were asked for.");
        }
        return tableFromReport(source, std::move(report), std::move(spool), identity,
                               reader.encoding, std::move(catalog),
                               reader.dictionaryOnly ? std::string() : reader.condition);
    } catch (const orvo::OrvoError& error) {
        // What the report holds does not make a table; the system's own failures stay theirs.
        if (error.failure().kind != orvo::FailureKind::content) {
            throw;
        }
        throw orvo::OrvoError(damagedFileSentence(source), path);
    }
}

} // namespace lumetra
