#include "reader/ParseSource.h"

#include "OrvoKit/OrvoError.h"
#include "OrvoKit/SystemError.h"
#include "reader/ReadStatHandlers.h"
#include "reader/SourceInput.h"
#include "reader/StataLayout.h"

#include <cstdlib>
#include <limits>
#include <memory>
#include <readstat.h>
#include <unistd.h>

namespace lumetra::reader {

namespace {

// ReadStat 1.1.8 can hand over a Stata value-label set name that lacks its terminating NUL
// (found by fuzzing). The name sits in a field of 33 bytes (format 117) or 129 bytes (118, 119),
// so reading no further than that stays inside ReadStat's buffer.
constexpr std::size_t labelSetFieldBefore118 = 33;

// The release number of a Stata file: "<stata_dta><header><release>117</release>…".
int stataRelease(int descriptor) {
    char header[31] = {};
    if (::pread(descriptor, header, sizeof header, 0) != static_cast<ssize_t>(sizeof header)) {
        return 0;
    }
    return std::atoi(std::string(header + 28, 3).c_str());
}

using ParserOwner = std::unique_ptr<readstat_parser_t, decltype(&readstat_parser_free)>;

} // namespace

ParsedSource parseSource(int inputDescriptor, SourceFormat format, const std::string& sourceName,
                         RowSpool& spool, const std::function<void(double fraction)>& progress,
                         const std::string& encoding) {
    ParserOwner parser(readstat_parser_init(), &readstat_parser_free);
    if (!parser) {
        throw orvo::OrvoError("Cannot initialize table reader.");
    }
    SourceInput input(inputDescriptor, format == SourceFormat::stata
                                           ? longTextKeyRewrites(inputDescriptor)
                                           : std::vector<KeyRewrite>{});
    input.install(parser.get());
    TableDictionary dictionary;
    const bool narrowSetNames =
        format == SourceFormat::stata && stataRelease(inputDescriptor) < 118;
    ReadStatHandlers handlers(dictionary, spool,
                              narrowSetNames ? labelSetFieldBefore118 : labelSetField);
    handlers.install(parser.get(), progress);

    if (format == SourceFormat::spss) {
        // An SPSS file may give its row count as -1 (streaming writers do), and ReadStat then
        // reads as many rows as the row limit says, which is none unless one is set. A limit no
        // file reaches reads them all; for a file that gives its count, that count still rules.
        readstat_set_row_limit(parser.get(), std::numeric_limits<long>::max());
    }
    if (!encoding.empty() &&
        readstat_set_file_character_encoding(parser.get(), encoding.c_str()) != READSTAT_OK) {
        throw orvo::OrvoError("Cannot read " + orvo::quotedFileName(sourceName) + " as " +
                              encoding + ".");
    }
    const char* name = sourceName.c_str();
    readstat_error_t result = format == SourceFormat::spss
                                  ? readstat_parse_sav(parser.get(), name, &handlers)
                                  : readstat_parse_dta(parser.get(), name, &handlers);
    handlers.throwStoredFailure();
    if (result != READSTAT_OK) {
        throw orvo::OrvoError(readstat_error_message(result));
    }
    handlers.finish(sourceName);
    return {std::move(dictionary), handlers.replacedByteCount()};
}

} // namespace lumetra::reader
