#include "helper/ParseSource.h"

#include "LumetraCore/model/DamagedFileError.h"
#include "OrvoKit/OrvoError.h"
#include "OrvoKit/SystemError.h"
#include "helper/ForwardReader.h"
#include "helper/PortableTable.h"
#include "helper/ReadStatHandlers.h"
#include "helper/SourceInput.h"
#include "helper/StataLayout.h"
#include "helper/TransportTail.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <readstat.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumetra::helper {

namespace {

// The release number of a Stata file: its first byte up to 115, then
// "<stata_dta><header><release>117</release>…".
int stataRelease(int descriptor) {
    char header[31] = {};
    if (::pread(descriptor, header, sizeof header, 0) != static_cast<ssize_t>(sizeof header)) {
        return 0;
    }
    if (header[0] != '<') {
        return static_cast<unsigned char>(header[0]);
    }
    return std::atoi(std::string(header + 28, 3).c_str());
}

// ReadStat 1.1.8 can hand over a Stata value-label set name that lacks its terminating NUL
// (found by fuzzing). It keeps every variable's name in an entry of its value-label list, whose
// width dta_ctx_init sets by release: 9 bytes before 110, 33 up to 117, 129 from 118. Reading no
// further than that entry stays inside ReadStat's buffer; a width taken from the format's history
// instead (33 from release 108) read past its end (found by fuzzing too).
std::size_t labelSetNameLimit(SourceFormat format, int descriptor) {
    if (format != SourceFormat::stata) {
        return labelSetField;
    }
    const int release = stataRelease(descriptor);
    return release >= 118 ? labelSetField : release >= 110 ? 33 : 9;
}

// An SPSS file's header says when it was made ("04 Jan 27", "12:48:38", at bytes 92 to 108), which
// nothing here shows; ReadStat refuses the whole file over one stray byte there, where PSPP
// reads it. It is handed a valid stamp in its place, the rest of those 24 bytes as they are.
std::vector<KeyRewrite> creationStampRewrites(int descriptor) {
    constexpr std::uint64_t stampStart = 92;
    constexpr std::string_view stamp = "01 Jan 70"
                                       "00:00:00";
    KeyRewrite pieces[2] = {};
    char original[sizeof pieces[0].bytes * 2];
    if (::pread(descriptor, original, sizeof original, stampStart) !=
        static_cast<ssize_t>(sizeof original)) {
        return {};
    }
    std::memcpy(original, stamp.data(), stamp.size());
    for (std::size_t i = 0; i < 2; ++i) {
        pieces[i].offset = stampStart + i * sizeof pieces[i].bytes;
        std::memcpy(pieces[i].bytes, original + i * sizeof pieces[i].bytes, sizeof pieces[i].bytes);
    }
    return {pieces[0], pieces[1]};
}

// The records we read ourselves, hidden from ReadStat under a subtype it passes over.
std::vector<KeyRewrite> hiddenRecordRewrites(int descriptor, const SavExtensions& extensions) {
    constexpr std::int32_t unknownSubtype = 1000;
    std::vector<KeyRewrite> rewrites;
    for (const std::uint64_t at : extensions.hiddenRecordsAt) {
        KeyRewrite rewrite{at, {}};
        if (::pread(descriptor, rewrite.bytes, sizeof rewrite.bytes, static_cast<off_t>(at)) !=
            static_cast<ssize_t>(sizeof rewrite.bytes)) {
            continue; // ReadStat then says what is wrong with the file
        }
        const std::int32_t subtype =
            extensions.bigEndian ? byteSwapped(unknownSubtype) : unknownSubtype;
        std::memcpy(rewrite.bytes, &subtype, sizeof subtype);
        rewrites.push_back(rewrite);
    }
    return rewrites;
}

bool isSas(SourceFormat format) {
    return format == SourceFormat::sasData || format == SourceFormat::sasTransport;
}

// Why a file could not be read, as a user can act on it. ReadStat's own messages ("Unable to
// read from file") say what happened to the parser rather than to the file; the rarer ones stay
// as ReadStat words them.
// Failures that another encoding, chosen by the user, can mend.
bool isEncodingFailure(readstat_error_t error) {
    switch (error) {
    case READSTAT_ERROR_UNSUPPORTED_CHARSET:
    case READSTAT_ERROR_CONVERT:
    case READSTAT_ERROR_CONVERT_BAD_STRING:
    case READSTAT_ERROR_CONVERT_SHORT_STRING:
    case READSTAT_ERROR_CONVERT_LONG_STRING:
        return true;
    default:
        return false;
    }
}

std::string parseFailure(readstat_error_t error) {
    switch (error) {
    case READSTAT_ERROR_READ:
    case READSTAT_ERROR_SEEK:
        return "the file ends before its data do: it is cut short or damaged";
    case READSTAT_ERROR_ROW_COUNT_MISMATCH:
        return "it holds fewer rows than it says: it is cut short or damaged";
    case READSTAT_ERROR_PARSE:
        return "its contents do not follow its format: the file is damaged";
    case READSTAT_ERROR_UNSUPPORTED_CHARSET:
        return "it declares a character set this program does not know";
    case READSTAT_ERROR_UNSUPPORTED_FILE_FORMAT_VERSION:
        return "it gives a version of its format this program does not read: it is damaged, or "
               "newer than any this program knows";
    case READSTAT_ERROR_UNSUPPORTED_COMPRESSION:
        return "its rows are compressed in a way this program does not read";
    case READSTAT_ERROR_CONVERT:
    case READSTAT_ERROR_CONVERT_BAD_STRING:
    case READSTAT_ERROR_CONVERT_SHORT_STRING:
    case READSTAT_ERROR_CONVERT_LONG_STRING:
        return "a text in it is not in the encoding it declares";
    case READSTAT_ERROR_MALLOC:
        return "it asks for more memory than Lumetra\u2019s helper may take: it is damaged, or too "
               "large";
    case READSTAT_ERROR_OPEN:
    case READSTAT_ERROR_USER_ABORT:
        return readstat_error_message(error);
    default:
        // What else ReadStat finds while reading (a note, a text or a name too long, a bad
        // format or time stamp) are rules of its writers that a file breaks: the file does not
        // follow its format. ReadStat's own words name a writer's mistake.
        return "its contents do not follow its format: the file is damaged";
    }
}

// A Stata file of release 117 on ends with "</stata_dta>"; ReadStat 1.1.8 reads one cut inside
// its value labels (which come after the rows) as whole, without the labels past the cut.
bool stataEndMissing(int descriptor) {
    constexpr std::string_view close = "</stata_dta>";
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || status.st_size < static_cast<off_t>(close.size())) {
        return true;
    }
    char tail[close.size()];
    return ::pread(descriptor, tail, sizeof tail,
                   status.st_size - static_cast<off_t>(sizeof tail)) !=
               static_cast<ssize_t>(sizeof tail) ||
           std::string_view(tail, sizeof tail) != close;
}

// Whether a Stata file ends inside its value labels, which ReadStat takes for their end. From
// release 117 the file must close with its end tag; before, the labels run to the file's end,
// and only a read of the next table's length that finds no byte at all ends them well.
bool stataLabelsCut(int descriptor, const SourceInput& input) {
    const int release = stataRelease(descriptor);
    if (release >= 117) {
        return stataEndMissing(descriptor);
    }
    const std::optional<SourceInput::ShortRead>& last = input.lastShortRead();
    const std::size_t tableLength = release < 105 ? 2 : 4; // as ReadStat's dta_ctx_init has it
    return last && !(last->delivered == 0 && last->asked == tableLength);
}

// The errors of a file that ends before its rows do, whose rows before can be kept.
bool cutShort(readstat_error_t error) {
    return error == READSTAT_ERROR_READ || error == READSTAT_ERROR_SEEK ||
           error == READSTAT_ERROR_ROW_COUNT_MISMATCH || error == READSTAT_ERROR_PARSE ||
           error == READSTAT_ERROR_ROW_WIDTH_MISMATCH;
}

// "1,234,567", as the sentences count rows.
std::string groupedCount(std::int64_t count) {
    const std::string digits = std::to_string(count);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            grouped += ',';
        }
        grouped += digits[i];
    }
    return grouped;
}

readstat_error_t parse(readstat_parser_t* parser, SourceFormat format, const char* name,
                       void* handlers) {
    switch (format) {
    case SourceFormat::spss:
        return readstat_parse_sav(parser, name, handlers);
    case SourceFormat::spssPortable:
        return readstat_parse_por(parser, name, handlers);
    case SourceFormat::stata:
        return readstat_parse_dta(parser, name, handlers);
    case SourceFormat::sasData:
        return readstat_parse_sas7bdat(parser, name, handlers);
    case SourceFormat::sasTransport:
        return readstat_parse_xport(parser, name, handlers);
    case SourceFormat::sasCatalog:
        return readstat_parse_sas7bcat(parser, name, handlers);
    }
    return READSTAT_ERROR_PARSE;
}

using ParserOwner = std::unique_ptr<readstat_parser_t, decltype(&readstat_parser_free)>;

} // namespace

ParsedSource parseSource(int inputDescriptor, SourceFormat format, const std::string& sourceName,
                         RowSpool& spool, const std::function<void(double fraction)>& progress,
                         const std::string& encoding,
                         const ReadStatHandlers::FirstRowsObserver& firstRows, ParseScope scope) {
    const bool partial = scope.partial;
    ParserOwner parser(readstat_parser_init(), &readstat_parser_free);
    if (!parser) {
        throw orvo::OrvoError("there was no memory to start ReadStat\u2019s parser");
    }
    std::vector<KeyRewrite> rewrites;
    std::unique_ptr<InflatedSavSource> inflated;
    std::optional<SavExtensions> extensions;
    if (format == SourceFormat::stata) {
        rewrites = longTextKeyRewrites(inputDescriptor);
    } else if (format == SourceFormat::spssPortable) {
        if (auto table = readPortableTable(inputDescriptor)) {
            rewrites = portableTableRewrites(*table);
        }
    } else if (format == SourceFormat::spss) {
        if (auto layout = readZsavLayout(inputDescriptor)) {
            inflated = std::make_unique<InflatedSavSource>(inputDescriptor, std::move(*layout));
            rewrites = inflated->headerRewrites();
        }
        for (const KeyRewrite& stamp : creationStampRewrites(inputDescriptor)) {
            rewrites.push_back(stamp); // after the magic and the compression field, in order
        }
        extensions = readSavExtensions(inputDescriptor);
        if (extensions) {
            for (const KeyRewrite& hidden : hiddenRecordRewrites(inputDescriptor, *extensions)) {
                rewrites.push_back(hidden); // in the dictionary, after the header, in order
            }
        }
    }
    SourceInput input(inputDescriptor, std::move(rewrites), std::move(inflated));
    if (format == SourceFormat::spss) {
        input.deliverWholeBlocksAtTheEnd();
    }
    input.install(parser.get());
    if (format == SourceFormat::sasTransport) {
        // ReadStat reads a transport file cut inside a record as one with fewer rows.
        struct stat status {};
        if (::fstat(inputDescriptor, &status) == 0 && status.st_size % 80 != 0) {
            throw orvo::OrvoError(orvo::aboutFile("Cannot read", sourceName) +
                                      ": the file is cut short (a transport file is made of whole "
                                      "80-byte records).",
                                  sourceName);
        }
    }
    TableDictionary dictionary;
    ReadStatHandlers handlers(dictionary, spool, labelSetNameLimit(format, inputDescriptor),
                              isSas(format) ? FormatFamily::sas : FormatFamily::spssOrStata);
    if (extensions) {
        handlers.useSavExtensions(std::move(*extensions));
    }
    handlers.install(parser.get(), progress);
    handlers.readOnlyColumns(std::move(scope.columns));
    std::optional<RowKeeper> keeper;
    if (scope.condition) {
        keeper.emplace(std::move(*scope.condition));
        handlers.keepRowsBy(*keeper, sourceName);
    }
    if (format == SourceFormat::stata && encoding.empty() && stataRelease(inputDescriptor) < 118) {
        // Stata wrote its files in the machine's code page before release 118; ReadStat reads
        // them as Windows-1252, as most were.
        handlers.assumeEncoding("WINDOWS-1252");
    }
    if (firstRows && !keeper) {
        handlers.tellFirstRows(helperProtocol::firstRowsCount, firstRows);
    }

    if (scope.dictionaryOnly) {
        // ReadStat takes a limit of 0 for none; one row costs nothing. A Stata file's labels,
        // kept after its rows, are still read: ReadStat seeks past the rows to them.
        readstat_set_row_limit(parser.get(), 1);
    } else if (format == SourceFormat::spss || format == SourceFormat::spssPortable) {
        // An SPSS file may give its row count as -1 (streaming writers do; a portable file gives
        // none), and ReadStat then reads as many rows as the row limit says, which is none unless
        // one is set. A limit no file reaches reads them all; for a file that gives its count,
        // that count still rules.
        readstat_set_row_limit(parser.get(), std::numeric_limits<long>::max());
    }
    if (!encoding.empty() &&
        readstat_set_file_character_encoding(parser.get(), encoding.c_str()) != READSTAT_OK) {
        throw orvo::OrvoError(orvo::aboutFile("Cannot read", sourceName) + " as " + encoding + ".",
                              sourceName);
    }
    const char* name = sourceName.c_str();
    readstat_error_t result = parse(parser.get(), format, name, &handlers);
    handlers.throwStoredFailure();
    if (input.compressedDataDamaged()) {
        throw orvo::OrvoError(orvo::aboutFile("Cannot read", sourceName) +
                                  ": its compressed data are damaged.",
                              sourceName);
    }
    // A Stata file whose every row was read and whose labels then ran out is cut inside its
    // labels, not its rows.
    const bool labelsCutAfterTheRows = format == SourceFormat::stata && cutShort(result) &&
                                       handlers.rowsReadWhole() > 0 &&
                                       handlers.rowsReadWhole() == handlers.rowsDeclared();
    // A transport file cut at a record's end inside its rows reads to ReadStat as a whole one.
    const bool transportCut =
        result == READSTAT_OK && format == SourceFormat::sasTransport && !scope.dictionaryOnly &&
        transportEndsInsideARow(inputDescriptor, handlers.rowStorageBytes(),
                                static_cast<std::uint64_t>(handlers.rowsReadWhole()));
    if ((result != READSTAT_OK && !labelsCutAfterTheRows) || transportCut) {
        const std::string cause = transportCut ? "it ends inside a row: it is cut short or damaged"
                                               : parseFailure(result);
        const std::int64_t whole = handlers.rowsReadWhole();
        if ((!transportCut && !cutShort(result)) || whole == 0) {
            if (isEncodingFailure(result)) {
                throw EncodingError(cause);
            }
            throw orvo::OrvoError(cause);
        }
        if (!partial) {
            throw DamagedFileError(cause + "; its first " + groupedCount(whole) +
                                       (whole == 1 ? " row" : " rows") + " could be read",
                                   whole == 1 ? "it" : "them");
        }
        // Opened for the rows there are, as asked: said wherever the table is shown.
        const std::int64_t declared = handlers.rowsDeclared();
        dictionary.cutShort = "\u201C" + sourceName + "\u201D ends after row " +
                              groupedCount(whole) +
                              (declared > whole ? " of " + groupedCount(declared) : "") + " (" +
                              cause + "); the rows after it are missing.";
        handlers.finishPartial();
    } else {
        handlers.finish(sourceName);
    }
    // Labels are cut only where the rows were whole (a file cut in its rows says so already).
    const bool rowsWhole = result == READSTAT_OK || labelsCutAfterTheRows;
    if (format == SourceFormat::stata && rowsWhole &&
        (labelsCutAfterTheRows || stataLabelsCut(inputDescriptor, input))) {
        const std::string cause = "it ends before its value labels do: it is cut short or damaged";
        if (!partial) {
            throw DamagedFileError(cause, "it without the value labels past the cut");
        }
        dictionary.cutShort = "\u201C" + sourceName + "\u201D " + cause.substr(3) +
                              "; the value labels past the cut are missing.";
    }
    ParsedSource parsed{std::move(dictionary), handlers.replacedByteCount(),
                        handlers.toldFirstRows(), handlers.labelsCameAfterFirstRows(),
                        handlers.takeCellCheckpoints()};
    if (keeper) {
        parsed.chosenRows = keeper->takeKeptRows();
        parsed.fileRowCount = static_cast<std::uint64_t>(handlers.rowsReadWhole());
    }
    return parsed;
}

} // namespace lumetra::helper
