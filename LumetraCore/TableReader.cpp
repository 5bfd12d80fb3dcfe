/*
 * Opens an SPSS or Stata file and turns ReadStat's callbacks into a DataTable whose rows lie in a
 * spool. read opens and sniffs the file, lets a reader process do the parsing, and fills the table
 * from the report that comes back; parse is the work done in that process. During a parse,
 * variables must arrive before the values, which are counted cell by cell and row by row so that a
 * misplaced one stops the parse. Errors raised while a value is handled are stored and thrown
 * again once ReadStat has returned.
 */
#include "LumetraCore/TableReader.h"

#include "LumetraCore/NumberText.h"
#include "LumetraCore/ReaderProcess.h"
#include "LumetraCore/SourceInput.h"
#include "LumetraCore/UnicodeText.h"
#include "OrvoKit/FileHandle.h"
#include "OrvoKit/OrvoError.h"
#include "OrvoKit/SystemError.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <fcntl.h>
#include <optional>

namespace lumetra {

namespace {

// ReadStat 1.1.8 can hand over a Stata value-label set name that lacks its terminating NUL
// (found by fuzzing). The name sits in a field of 33 bytes (format 117) or 129 bytes (118, 119),
// so reading no further than that stays inside ReadStat's buffer.
constexpr std::size_t labelSetFieldBefore118 = 33;

// The release number of a Stata file: "<stata_dta><header><release>117</release>…".
int stataRelease(int descriptor) {
    // The release digits start at offset 28: 11 characters of <stata_dta>, 8 of <header> and 9 of
    // <release>. With the three digits that makes 31 bytes.
    char header[31] = {};
    // pread leaves the descriptor's offset alone, so the parse that follows is not disturbed. A
    // shorter file gives 0, which the caller treats like any release before 118.
    if (::pread(descriptor, header, sizeof header, 0) != static_cast<ssize_t>(sizeof header)) {
        return 0;
    }
    return std::atoi(std::string(header + 28, 3).c_str());
}

using ParserOwner = std::unique_ptr<readstat_parser_t, decltype(&readstat_parser_free)>;

TableReader& readerOf(void* context) {
    return *static_cast<TableReader*>(context);
}

std::string readFirstBytes(const orvo::FileHandle& file, const std::filesystem::path& path) {
    // Sixteen bytes cover the longest signature, the 11 characters of <stata_dta>. A shorter file
    // just gives a shorter string, which the sniffing then judges.
    std::string bytes(16, '\0');
    long count = file.readAt(std::as_writable_bytes(std::span(bytes)), 0);
    if (count < 0) {
        orvo::throwSystemError("Cannot read " + orvo::quotedFileName(path));
    }
    bytes.resize(static_cast<std::size_t>(count));
    return bytes;
}

} // namespace

SourceFormat sniffSourceFormat(std::string_view firstBytes) {
    if (firstBytes.starts_with("$FL2") || firstBytes.starts_with("$FL3")) {
        return SourceFormat::spss;
    }
    if (firstBytes.starts_with("<stata_dta>")) {
        return SourceFormat::stata;
    }
    throw orvo::OrvoError("Expected an SPSS SAV or Stata 117\u2013119 DTA file.");
}

std::string kindOfType(readstat_type_t type) {
    switch (type) {
    case READSTAT_TYPE_STRING:
    case READSTAT_TYPE_STRING_REF: return "String";
    case READSTAT_TYPE_INT8: return "Int8";
    case READSTAT_TYPE_INT16: return "Int16";
    case READSTAT_TYPE_INT32: return "Int32";
    case READSTAT_TYPE_FLOAT: return "Float32";
    case READSTAT_TYPE_DOUBLE: return "Float64";
    }
    return "Unknown";
}

namespace {

// The one conversion of a ReadStat value, handed to a sink with number(double),
// text(string_view) and missing(string_view): cellFromValue builds a Cell from it, the value
// handler streams it into the spool without making one.
template <typename Sink> void convertValue(readstat_value_t value, Sink&& sink) {
    // Missing values are sorted out before the storage type is looked at, because they carry a
    // numeric type as well and would otherwise be stored as ordinary numbers.
    if (readstat_value_is_tagged_missing(value)) {
        // The tag byte is taken as the code point of the same number.
        auto tag = static_cast<unsigned char>(readstat_value_tag(value));
        char code[3] = {'.', static_cast<char>(tag), 0};
        std::size_t length = 2;
        // From 0x80 on, the code point needs two UTF-8 bytes: tag 0xE9 becomes 0xC3 0xA9. A tag of
        // 0x61 stays one byte and gives ".a".
        if (tag >= 0x80) {
            code[1] = static_cast<char>(0xC0 | (tag >> 6));
            code[2] = static_cast<char>(0x80 | (tag & 0x3F));
            length = 3;
        }
        sink.missing(std::string_view(code, length));
        return;
    }
    if (readstat_value_is_system_missing(value)) {
        sink.missing(".");
        return;
    }
    switch (readstat_value_type(value)) {
    case READSTAT_TYPE_INT8: sink.number(readstat_int8_value(value)); return;
    case READSTAT_TYPE_INT16: sink.number(readstat_int16_value(value)); return;
    case READSTAT_TYPE_INT32: sink.number(readstat_int32_value(value)); return;
    case READSTAT_TYPE_FLOAT: sink.number(static_cast<double>(readstat_float_value(value))); return;
    case READSTAT_TYPE_DOUBLE: sink.number(readstat_double_value(value)); return;
    default: {
        // The view given to the sink may point into scratch, so scratch has to live until text
        // returns. A null string arrives as an empty text.
        std::string scratch;
        sink.text(utf8FromFile(readstat_string_value(value), scratch));
    }
    }
}

struct CellSink {
    std::optional<Cell> cell;
    void number(double value) { cell = Cell::number(value); }
    void text(std::string_view value) { cell = Cell::text(std::string(value)); }
    void missing(std::string_view code) { cell = Cell::missing(std::string(code)); }
};

} // namespace

Cell cellFromValue(readstat_value_t value) {
    CellSink sink;
    convertValue(value, sink);
    // convertValue calls exactly one sink method on each of its paths, so the optional is filled
    // by now.
    return std::move(*sink.cell);
}

std::shared_ptr<const DataTable> TableReader::read(const std::filesystem::path& path,
                                                   const ProgressObserver& progress,
                                                   const ReaderProcessOptions& options) {
    // Opening and sniffing happen in this process, so a file that cannot be opened or has the
    // wrong format is refused before a reader process is started.
    orvo::FileHandle input(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!input.isOpen()) {
        orvo::throwSystemError("Cannot open " + orvo::quotedFileName(path));
    }
    SourceFormat format = sniffSourceFormat(readFirstBytes(input, path));
    auto table = std::make_shared<DataTable>(path.filename().string());
    ReaderReport report = runReaderProcess(options, input.descriptor(), table->spool.descriptor(), format,
                                           table->source(), progress);
    // A failure the reader reported itself is more precise than the damage message below, so it
    // goes first.
    if (report.failure) {
        report.failure->raise();
    }
    try {
        // The table is not shared with the caller until its report has been adopted; a report that
        // does not hold together is told as a damaged file, with the file's name.
        adoptReport(*table, std::move(report));
    } catch (const orvo::OrvoError&) {
        throw orvo::OrvoError("Cannot read " + orvo::quotedFileName(path) +
                              ": the file is damaged (the reader stopped unexpectedly).");
    }
    return table;
}

void TableReader::adoptReport(DataTable& table, ReaderReport&& report) {
    // Variables and set names are parallel lists, and each row needs its own record end: 3 rows
    // with 2 ends are refused. A missing row count means that the report was not completed.
    if (report.variables.size() != report.sets.size() || !report.rowCount ||
        *report.rowCount != report.recordEnds.size()) {
        throw orvo::OrvoError("The reader's report is incomplete.");
    }
    // Comes first because it can still refuse the ends, before any list of the table has been
    // filled.
    table.spool.adoptRecordEnds(std::move(report.recordEnds));
    table.variableList = std::move(report.variables);
    table.setNames = std::move(report.sets);
    table.labelSets = std::move(report.labels);
    for (std::size_t i = 0; i < table.variableList.size(); ++i) {
        // Sets are matched by name; a variable whose set does not exist gets empty labels.
        auto set = table.labelSets.find(table.setNames[i]);
        table.variableList[i].labels = set == table.labelSets.end() ? ValueLabels{} : set->second;
    }
}

void TableReader::parse(int inputDescriptor, SourceFormat format, DataTable& table,
                        const ProgressObserver& progress) {
    ParserOwner parser(readstat_parser_init(), &readstat_parser_free);
    if (!parser) {
        throw orvo::OrvoError("Cannot initialize table reader.");
    }
    SourceInput input(inputDescriptor);
    input.install(parser.get());
    TableReader reader(table);
    // The limit must be in place before parsing starts, since the callbacks read set names with
    // it. A release that cannot be read counts as 0 and so gets the shorter limit.
    if (format == SourceFormat::stata && stataRelease(inputDescriptor) < 118) {
        reader.labelSetNameLimit = labelSetFieldBefore118;
    }
    readstat_set_variable_handler(parser.get(), &TableReader::handleVariable);
    readstat_set_value_label_handler(parser.get(), &TableReader::handleValueLabel);
    readstat_set_value_handler(parser.get(), &TableReader::handleValue);
    if (progress) {
        // Only the address is kept, which is enough because the observer outlives this call and
        // the parse ends within it.
        reader.progress = &progress;
        readstat_set_progress_handler(parser.get(), &TableReader::handleProgress);
    }

    const char* name = table.source().c_str();
    readstat_error_t result = format == SourceFormat::spss ? readstat_parse_sav(parser.get(), name, &reader)
                                                           : readstat_parse_dta(parser.get(), name, &reader);
    // The order of these checks matters. After a handler aborts, ReadStat's own result says no
    // more than that it was stopped, so the stored exception and then the spool's error are
    // preferred to it.
    if (reader.storedFailure) {
        std::rethrow_exception(reader.storedFailure);
    }
    if (reader.writer.hasFailed()) {
        reader.writer.finish(); // throws the spool's error, which caused the abort
    }
    if (result != READSTAT_OK) {
        throw orvo::OrvoError(readstat_error_message(result));
    }
    // ReadStat can succeed although the last row stopped midway. With 3 variables and 2 cells
    // pending, the row was never ended and must not be lost silently.
    if (reader.pendingCount != 0) {
        throw orvo::OrvoError("Cannot read " + orvo::quotedFileName(table.source()) +
                              ": its last row is incomplete.");
    }
    reader.finish();
}

TableReader::TableReader(DataTable& table) : table(table), writer(table.spool) {}

void TableReader::finish() {
    // The spool is completed first, so that a write error is thrown before any labels are
    // attached.
    writer.finish();
    attachValueLabels();
}

std::string TableReader::labelSetName(const char* name) const {
    // strnlen stops at the field's width when no terminating NUL turns up; a null name becomes an
    // empty one.
    return name ? utf8FromFile(std::string_view(name, ::strnlen(name, labelSetNameLimit))) : std::string();
}

void TableReader::attachValueLabels() {
    for (std::size_t i = 0; i < table.variableList.size(); ++i) {
        auto set = table.labelSets.find(table.setNames[i]);
        table.variableList[i].labels =
            set == table.labelSets.end() ? ValueLabels{} : set->second;
    }
}

int TableReader::handleVariable(int, readstat_variable_t* variable, const char* labelSet,
                                void* context) {
    if (variable == nullptr || context == nullptr) {
        return READSTAT_HANDLER_ABORT;
    }
    DataTable& table = readerOf(context).table;
    Variable entry;
    entry.kind = kindOfType(readstat_variable_get_type(variable));
    int rangeCount = readstat_variable_get_missing_ranges_count(variable);
    for (int i = 0; i < rangeCount; ++i) {
        // Both ends are converted like cells, so a range can hold missing codes as well as
        // numbers.
        entry.ranges.push_back({cellFromValue(readstat_variable_get_missing_range_lo(variable, i)),
                                cellFromValue(readstat_variable_get_missing_range_hi(variable, i))});
    }
    entry.name = utf8FromFile(readstat_variable_get_name(variable));
    entry.label = utf8FromFile(readstat_variable_get_label(variable));
    entry.format = utf8FromFile(readstat_variable_get_format(variable));
    // The variable and its set name are added together: index i must mean the same variable in
    // both lists, as attachValueLabels and adoptReport rely on it.
    table.variableList.push_back(std::move(entry));
    table.setNames.push_back(readerOf(context).labelSetName(labelSet));
    return READSTAT_HANDLER_OK;
}

int TableReader::handleValueLabel(const char* labelSet, readstat_value_t value, const char* label,
                                  void* context) {
    if (labelSet == nullptr || label == nullptr || context == nullptr) {
        return READSTAT_HANDLER_ABORT;
    }
    DataTable& table = readerOf(context).table;
    // Labels are keyed by the value's display text, such as ".a" for a tagged missing value. When
    // a value comes twice in a set, the later label replaces the earlier one.
    table.labelSets[readerOf(context).labelSetName(labelSet)][cellFromValue(value).displayText()] =
        utf8FromFile(label);
    return READSTAT_HANDLER_OK;
}

int TableReader::handleValue(int rowIndex, readstat_variable_t* variable, readstat_value_t value,
                             void* context) {
    if (context == nullptr || variable == nullptr) {
        return READSTAT_HANDLER_ABORT;
    }
    TableReader& reader = readerOf(context);
    // Values must come row by row and in variable order. With 3 variables and 2 cells pending in
    // row 0, the one accepted next is variable 2 of row 0.
    if (rowIndex != reader.rowsRead ||
        readstat_variable_get_index(variable) != static_cast<int>(reader.pendingCount)) {
        return READSTAT_HANDLER_ABORT;
    }
    // An exception must not unwind through ReadStat, which is C code, so it is kept here and parse
    // throws it again.
    try {
        reader.appendValue(value);
    } catch (...) {
        reader.storedFailure = std::current_exception();
        return READSTAT_HANDLER_ABORT;
    }
    // The writer can fail without throwing here; aborting avoids parsing the rest of the file, and
    // parse gets the error from finish.
    return reader.writer.hasFailed() ? READSTAT_HANDLER_ABORT : READSTAT_HANDLER_OK;
}

int TableReader::handleProgress(double fraction, void* context) {
    const TableReader& reader = readerOf(context);
    if (reader.progress != nullptr && *reader.progress) {
        (*reader.progress)(fraction);
    }
    // Progress cannot cancel the parse: the handler answers OK whatever the observer does with the
    // fraction.
    return READSTAT_HANDLER_OK;
}

void TableReader::appendValue(readstat_value_t value) {
    struct SpoolSink {
        TableReader& reader;
        void number(double number) {
            // pendingCount still points at the cell being stored, as it goes up only after the
            // conversion. The row is told counting from 1.
            if (!std::isfinite(number)) {
                // Checked here rather than by the encoder so the sentence can name the cell.
                const Variable& entry = reader.table.variableList.at(reader.pendingCount);
                throw orvo::OrvoError("Row " + std::to_string(reader.rowsRead + 1) + " of \u201C" +
                                      entry.name + "\u201D holds " + numberText(number) +
                                      ", a number the table cannot store.");
            }
            reader.writer.appendNumber(number);
        }
        void text(std::string_view text) { reader.writer.appendText(text); }
        void missing(std::string_view code) { reader.writer.appendMissing(code); }
    };
    convertValue(value, SpoolSink{*this});
    ++pendingCount;
    // The last variable's cell closes the row, so the record is ended and the counters move on to
    // the next row's first cell.
    if (pendingCount == table.variableList.size()) {
        writer.endRow();
        ++rowsRead;
        pendingCount = 0;
    }
}

} // namespace lumetra
