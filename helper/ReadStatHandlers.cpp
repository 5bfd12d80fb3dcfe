#include "helper/ReadStatHandlers.h"

#include "LumetraCore/helper/HelperProtocol.h"
#include "LumetraCore/model/NumberText.h"
#include "LumetraCore/model/UnicodeText.h"
#include "OrvoKit/FileHandle.h"
#include "OrvoKit/OrvoError.h"
#include "OrvoKit/SystemError.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <optional>
#include <unistd.h>

namespace lumetra::helper {

namespace {

ReadStatHandlers& handlersOf(void* context) {
    return *static_cast<ReadStatHandlers*>(context);
}

// SPSS names are matched without regard to case, and only ASCII letters have a case there.
std::string inCapitals(std::string_view name) {
    std::string capitals(name);
    for (char& c : capitals) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return capitals;
}

Measure measureOf(readstat_measure_t measure) {
    switch (measure) {
    case READSTAT_MEASURE_NOMINAL:
        return Measure::nominal;
    case READSTAT_MEASURE_ORDINAL:
        return Measure::ordinal;
    case READSTAT_MEASURE_SCALE:
        return Measure::scale;
    default:
        return Measure::unknown;
    }
}

Alignment alignmentOf(readstat_alignment_t alignment) {
    switch (alignment) {
    case READSTAT_ALIGNMENT_LEFT:
        return Alignment::left;
    case READSTAT_ALIGNMENT_CENTER:
        return Alignment::center;
    case READSTAT_ALIGNMENT_RIGHT:
        return Alignment::right;
    default:
        return Alignment::unknown;
    }
}

} // namespace

std::string kindOfType(readstat_type_t type) {
    switch (type) {
    case READSTAT_TYPE_STRING:
    case READSTAT_TYPE_STRING_REF:
        return "String";
    case READSTAT_TYPE_INT8:
        return "Int8";
    case READSTAT_TYPE_INT16:
        return "Int16";
    case READSTAT_TYPE_INT32:
        return "Int32";
    case READSTAT_TYPE_FLOAT:
        return "Float32";
    case READSTAT_TYPE_DOUBLE:
        return "Float64";
    }
    return "Unknown";
}

namespace {

// The one conversion of a ReadStat value, handed to a sink with number(double),
// text(string_view) and missing(string_view): cellFromValue builds a Cell from it, the value
// handler streams it into the spool without making one.
// The fields are read directly (readstat.h declares them): ReadStat's accessors are calls into
// its shared library, four or five for every value, and a wide file has tens of millions.
// Each branch gives what the accessor of the same type gives.
template <typename Sink> void convertValue(const readstat_value_t& value, Sink&& sink) {
    if (value.is_tagged_missing) {
        // The tag byte is taken as the code point of the same number.
        auto tag = static_cast<unsigned char>(value.tag);
        char code[3] = {'.', static_cast<char>(tag), 0};
        std::size_t length = 2;
        if (tag >= 0x80) {
            code[1] = static_cast<char>(0xC0 | (tag >> 6));
            code[2] = static_cast<char>(0x80 | (tag & 0x3F));
            length = 3;
        }
        sink.missing(std::string_view(code, length));
        return;
    }
    if (value.is_system_missing) {
        sink.missing(".");
        return;
    }
    switch (value.type) {
    case READSTAT_TYPE_INT8:
        sink.number(value.v.i8_value);
        return;
    case READSTAT_TYPE_INT16:
        sink.number(value.v.i16_value);
        return;
    case READSTAT_TYPE_INT32:
        sink.number(value.v.i32_value);
        return;
    case READSTAT_TYPE_FLOAT:
        sink.number(doubleOfFloat(value.v.float_value));
        return;
    case READSTAT_TYPE_DOUBLE:
        sink.number(value.v.double_value);
        return;
    case READSTAT_TYPE_STRING:
        sink.text(value.v.string_value); // the file's bytes, for the sink to make UTF-8
        return;
    default:
        sink.text(nullptr);
    }
}

struct CellSink {
    std::optional<Cell> cell;
    void number(double value) { cell = Cell::number(value); }
    void text(const char* bytes) { cell = Cell::text(utf8FromFile(bytes)); }
    void missing(std::string_view code) { cell = Cell::missing(std::string(code)); }
};

} // namespace

Cell cellFromValue(readstat_value_t value) {
    CellSink sink;
    convertValue(value, sink);
    return std::move(*sink.cell);
}

ReadStatHandlers::ReadStatHandlers(TableDictionary& dictionary, RowSpool& spool,
                                   std::size_t labelSetNameLimit, FormatFamily family)
    : dictionary(dictionary), writer(spool), labelSetNameLimit(labelSetNameLimit), family(family) {}

void ReadStatHandlers::useSavExtensions(SavExtensions extensions) {
    dictionary.fileAttributes = std::move(extensions.fileAttributes);
    // A record may name a variable by its short name, in either case (PSPP writes a set's
    // variables so); the long-name record keys them in capitals.
    for (auto& [shortName, longName] : extensions.longNames) {
        longNames.emplace(inCapitals(shortName), std::move(longName));
    }
    for (const auto& [shortName, alignment] : extensions.alignments) {
        auto longName = longNames.find(inCapitals(shortName));
        alignmentsByName.emplace(
            inCapitals(longName != longNames.end() ? longName->second : shortName), alignment);
    }
    for (auto& [name, attributes] : extensions.variableAttributes) {
        auto longName = longNames.find(inCapitals(name));
        attributesByName[inCapitals(longName != longNames.end() ? longName->second : name)] =
            std::move(attributes);
    }
    for (auto& [name, values] : extensions.longTextMissingValues) {
        auto longName = longNames.find(inCapitals(name));
        longTextMissing[inCapitals(longName != longNames.end() ? longName->second : name)] =
            std::move(values);
    }
    pendingSets = std::move(extensions.responseSets);
    std::move(extensions.warnings.begin(), extensions.warnings.end(),
              std::back_inserter(dictionary.warnings));
}

void ReadStatHandlers::settleDictionaryDetails() {
    if (detailsSettled) {
        return;
    }
    detailsSettled = true;
    std::map<std::string, std::string> namesInCapitals;
    for (const Variable& variable : dictionary.variables) {
        namesInCapitals.emplace(inCapitals(variable.name), variable.name);
    }
    for (ResponseSet& set : pendingSets) {
        bool found = true;
        for (std::string& name : set.variables) {
            auto longName = longNames.find(inCapitals(name));
            auto variable = namesInCapitals.find(
                inCapitals(longName != longNames.end() ? longName->second : name));
            if (variable == namesInCapitals.end()) {
                found = false;
                break;
            }
            name = variable->second;
        }
        if (found) {
            dictionary.responseSets.push_back(std::move(set));
        } else if (!skippedNames.empty()) {
            // A set of columns not asked for is not missing from the file.
        } else {
            dictionary.warnings.push_back("The multiple-response set \u201C" + set.name +
                                          "\u201D names a variable the file does not have "
                                          "and was left out.");
        }
    }
    pendingSets.clear();
}

void ReadStatHandlers::install(readstat_parser_t* parser,
                               const std::function<void(double)>& progressObserver) {
    readstat_set_variable_handler(parser, &ReadStatHandlers::handleVariable);
    readstat_set_value_label_handler(parser, &ReadStatHandlers::handleValueLabel);
    readstat_set_value_handler(parser, &ReadStatHandlers::handleValue);
    readstat_set_metadata_handler(parser, &ReadStatHandlers::handleMetadata);
    readstat_set_note_handler(parser, &ReadStatHandlers::handleNote);
    readstat_set_fweight_handler(parser, &ReadStatHandlers::handleWeight);
    if (progressObserver) {
        progress = &progressObserver;
        readstat_set_progress_handler(parser, &ReadStatHandlers::handleProgress);
    }
}

void ReadStatHandlers::tellFirstRows(std::int64_t count, FirstRowsObserver observer) {
    firstRowsCount = count;
    firstRows = std::move(observer);
}

void ReadStatHandlers::throwStoredFailure() {
    if (storedFailure) {
        std::rethrow_exception(storedFailure);
    }
    if (writer.hasFailed()) {
        writer.finish(); // throws the spool's error, which caused the abort
    }
}

void ReadStatHandlers::finishPartial() {
    settleDictionaryDetails();
    if (pendingCount != 0) {
        writer.dropUnfinishedRow();
        pendingCount = 0;
    }
    writer.finish();
}

void ReadStatHandlers::finish(const std::string& sourceName) {
    settleDictionaryDetails();
    if (pendingCount != 0) {
        throw orvo::OrvoError(orvo::aboutFile("Cannot read", sourceName) +
                                  ": its last row is incomplete.",
                              sourceName);
    }
    writer.finish();
}

std::string ReadStatHandlers::labelSetName(const char* name) {
    return name ? textFromFile(std::string_view(name, ::strnlen(name, labelSetNameLimit)))
                : std::string();
}

std::string ReadStatHandlers::textFromFile(std::string_view bytes) {
    std::string text = utf8FromFile(bytes);
    if (text.size() != bytes.size() || text != bytes) {
        replacedBytes += lumetra::replacedByteCount(bytes);
    }
    return text;
}

int ReadStatHandlers::handleVariable(int index, readstat_variable_t* variable, const char* labelSet,
                                     void* context) {
    if (variable == nullptr || context == nullptr) {
        return READSTAT_HANDLER_ABORT;
    }
    TableDictionary& dictionary = handlersOf(context).dictionary;
    handlersOf(context).storageBytes += readstat_variable_get_storage_width(variable);
    if (ReadStatHandlers& reader = handlersOf(context);
        !reader.wanted.empty() && !std::binary_search(reader.wanted.begin(), reader.wanted.end(),
                                                      static_cast<std::size_t>(index))) {
        reader.skippedNames.insert(
            inCapitals(reader.textFromFile(readstat_variable_get_name(variable))));
        return READSTAT_HANDLER_SKIP_VARIABLE;
    }
    Variable entry;
    entry.kind = kindOfType(readstat_variable_get_type(variable));
    int rangeCount = readstat_variable_get_missing_ranges_count(variable);
    // A text's missing value comes padded to its width (an SPSS file pads it to 8 bytes, a
    // portable file to the variable's width), while ReadStat gives the texts of the cells without
    // their trailing spaces: so does the missing value, or it matches no cell.
    const auto unpadded = [](Cell cell) {
        if (!cell.isText()) {
            return cell;
        }
        std::string text = cell.string();
        text.erase(text.find_last_not_of(' ') + 1);
        return Cell::text(std::move(text));
    };
    for (int i = 0; i < rangeCount; ++i) {
        entry.ranges.push_back(
            {unpadded(cellFromValue(readstat_variable_get_missing_range_lo(variable, i))),
             unpadded(cellFromValue(readstat_variable_get_missing_range_hi(variable, i)))});
    }
    ReadStatHandlers& reader = handlersOf(context);
    entry.name = reader.textFromFile(readstat_variable_get_name(variable));
    if (auto missing = reader.longTextMissing.find(inCapitals(entry.name));
        missing != reader.longTextMissing.end() && !entry.isNumeric()) {
        for (const std::string& value : missing->second) {
            const Cell text = unpadded(Cell::text(reader.textFromFile(value)));
            entry.ranges.push_back({text, text});
        }
    }
    entry.label = reader.textFromFile(readstat_variable_get_label(variable));
    entry.format = reader.textFromFile(readstat_variable_get_format(variable));
    entry.formatFamily = reader.family;
    entry.layout.measure = measureOf(readstat_variable_get_measure(variable));
    entry.layout.alignment = alignmentOf(readstat_variable_get_alignment(variable));
    entry.layout.width =
        static_cast<std::uint32_t>(std::max(0, readstat_variable_get_display_width(variable)));
    if (entry.layout.alignment == Alignment::unknown) {
        if (auto alignment = reader.alignmentsByName.find(inCapitals(entry.name));
            alignment != reader.alignmentsByName.end()) {
            entry.layout.alignment = alignment->second;
        }
    }
    if (auto attributes = reader.attributesByName.find(inCapitals(entry.name));
        attributes != reader.attributesByName.end()) {
        entry.attributes = std::move(attributes->second);
        reader.attributesByName.erase(attributes);
    }
    dictionary.variables.push_back(std::move(entry));
    dictionary.longestTexts.push_back(0);
    // Whole and small until a value says otherwise.
    dictionary.wholeNumberBits.push_back(dictionary.variables.back().isNumeric() ? 32 : 0);
    dictionary.sets.push_back(reader.family == FormatFamily::sas ? std::string()
                                                                 : reader.labelSetName(labelSet));
    return READSTAT_HANDLER_OK;
}

int ReadStatHandlers::handleValueLabel(const char* labelSet, readstat_value_t value,
                                       const char* label, void* context) {
    if (labelSet == nullptr || label == nullptr || context == nullptr) {
        return READSTAT_HANDLER_ABORT;
    }
    TableDictionary& dictionary = handlersOf(context).dictionary;
    std::string key = cellFromValue(value).displayText();
    if (value.type == READSTAT_TYPE_STRING) {
        // A portable file pads a text's key to the variable's width, while ReadStat gives the
        // texts of the cells without their trailing spaces: so does the key, or it matches none.
        key.erase(key.find_last_not_of(' ') + 1);
    }
    handlersOf(context).labelsAfterFirstRows = handlersOf(context).firstRowsTold;
    dictionary.labels[handlersOf(context).labelSetName(labelSet)][key] =
        handlersOf(context).textFromFile(label);
    return READSTAT_HANDLER_OK;
}

int ReadStatHandlers::handleValue(int rowIndex, readstat_variable_t* variable,
                                  readstat_value_t value, void* context) {
    if (context == nullptr || variable == nullptr) {
        return READSTAT_HANDLER_ABORT;
    }
    ReadStatHandlers& reader = handlersOf(context);
    // Counted among the columns read: those passed over take no place. The field is read
    // directly, as the values' are: an accessor is a call into ReadStat's library per value.
    if (rowIndex != reader.rowsRead ||
        variable->index_after_skipping != static_cast<int>(reader.pendingCount)) {
        return READSTAT_HANDLER_ABORT;
    }
    try {
        reader.appendValue(value);
    } catch (...) {
        reader.storedFailure = std::current_exception();
        return READSTAT_HANDLER_ABORT;
    }
    return reader.writer.hasFailed() ? READSTAT_HANDLER_ABORT : READSTAT_HANDLER_OK;
}

int ReadStatHandlers::handleMetadata(readstat_metadata_t* metadata, void* context) {
    if (metadata == nullptr || context == nullptr) {
        return READSTAT_HANDLER_ABORT;
    }
    ReadStatHandlers& reader = handlersOf(context);
    // Room for every variable at once: grown a step at a time, half a million variables moved
    // into fresh memory a dozen times. The count is the file's word, bounded by what ReadStat
    // itself could hold in the reader's address space.
    reader.declaredRows = readstat_get_row_count(metadata);
    const int count = readstat_get_var_count(metadata);
    if (count > 0) {
        const auto room = static_cast<std::size_t>(std::min(count, 1 << 20));
        reader.dictionary.variables.reserve(room);
        reader.dictionary.sets.reserve(room);
        reader.dictionary.wholeNumberBits.reserve(room);
    }
    reader.dictionary.fileLabel = reader.textFromFile(readstat_get_file_label(metadata));
    reader.dictionary.tableName = reader.textFromFile(readstat_get_table_name(metadata));
    // An SPSS file can name its encoding in a record of its own, in any bytes: only a name that
    // could be one is passed on.
    const std::string_view encoding =
        readstat_get_file_encoding(metadata) ? readstat_get_file_encoding(metadata) : "";
    const bool isName =
        encoding.size() <= 64 &&
        std::all_of(encoding.begin(), encoding.end(), [](char c) { return c > 0x20 && c < 0x7F; });
    reader.dictionary.fileEncoding =
        isName && !encoding.empty() ? std::string(encoding) : reader.assumedEncoding;
    return READSTAT_HANDLER_OK;
}

int ReadStatHandlers::handleNote(int, const char* note, void* context) {
    if (context == nullptr) {
        return READSTAT_HANDLER_ABORT;
    }
    ReadStatHandlers& reader = handlersOf(context);
    reader.dictionary.documents.push_back(reader.textFromFile(note));
    return READSTAT_HANDLER_OK;
}

int ReadStatHandlers::handleWeight(readstat_variable_t* variable, void* context) {
    if (context == nullptr || variable == nullptr) {
        return READSTAT_HANDLER_ABORT;
    }
    ReadStatHandlers& reader = handlersOf(context);
    std::string weight = reader.textFromFile(readstat_variable_get_name(variable));
    if (!reader.skippedNames.contains(inCapitals(weight))) {
        reader.dictionary.weightVariable = std::move(weight);
    }
    return READSTAT_HANDLER_OK;
}

int ReadStatHandlers::handleProgress(double fraction, void* context) {
    const ReadStatHandlers& reader = handlersOf(context);
    if (reader.progress != nullptr && *reader.progress) {
        (*reader.progress)(fraction);
    }
    return READSTAT_HANDLER_OK;
}

void ReadStatHandlers::appendValue(const readstat_value_t& value) {
    if (rowsRead == 0 && pendingCount == 0) {
        writer.keepCellCheckpoints(dictionary.variables.size()); // every variable is known now
        settleDictionaryDetails();
        if (keeper != nullptr) {
            keeper->checkVariables(dictionary.variables, keeperSource);
        }
    }
    struct SpoolSink {
        ReadStatHandlers& reader;
        void number(double number) {
            if (!std::isfinite(number)) {
                // Checked here rather than by the encoder so the sentence can name the cell.
                const Variable& entry = reader.dictionary.variables.at(reader.pendingCount);
                throw orvo::OrvoError("Row " + std::to_string(reader.rowsRead + 1) + " of \u201C" +
                                      entry.name + "\u201D holds " + numberText(number) +
                                      ", a number the table cannot store.");
            }
            reader.noteWholeness(number);
            reader.writer.appendNumber(number);
        }
        void text(const char* bytes) {
            if (bytes == nullptr) {
                reader.writer.appendText({});
                return;
            }
            const std::string_view text = utf8FromFile(bytes, reader.scratch);
            if (text.data() != bytes) {
                reader.replacedBytes += lumetra::replacedByteCount(bytes);
            }
            std::uint64_t& longest = reader.dictionary.longestTexts[reader.pendingCount];
            longest = std::max<std::uint64_t>(longest, text.size());
            reader.writer.appendText(text);
        }
        void missing(std::string_view code) { reader.writer.appendMissing(code); }
    };
    convertValue(value, SpoolSink{*this});
    ++pendingCount;
    if (pendingCount == dictionary.variables.size()) {
        pendingCount = 0;
        const std::int64_t fileRow = rowsRead++;
        if (keeper != nullptr) {
            // A row refused leaves nothing in the spool, and keeps its number in the file.
            writer.unfinishedRowCells(keeper->cellsRead(), keeperCells);
            if (!keeper->keeps(keeperCells)) {
                writer.dropUnfinishedRow();
                return;
            }
            keeper->noteKept(fileRow);
            writer.endRow();
            return;
        }
        writer.endRow();
        const auto cellsRead = static_cast<std::uint64_t>(rowsRead) * dictionary.variables.size();
        if (firstRows && !firstRowsTold &&
            (rowsRead == firstRowsCount || cellsRead >= helperProtocol::firstRowsCellCount)) {
            const std::vector<std::uint64_t> offsets = writer.rowsWritten();
            firstRows(dictionary, offsets);
            firstRowsTold = true;
        }
    }
}

} // namespace lumetra::helper
