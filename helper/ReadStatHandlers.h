#pragma once

#include "LumetraCore/model/Cell.h"
#include "LumetraCore/model/TableDictionary.h"
#include "helper/RowKeeper.h"
#include "helper/SavExtensionRecords.h"
#include "helper/SpoolWriter.h"

#include <cmath>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <readstat.h>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace lumetra::helper {

// The widest field a value-label set name can fill in any supported file.
inline constexpr std::size_t labelSetField = 129;

// The kind name of a ReadStat storage type ("String", "Int8", …, "Unknown").
std::string kindOfType(readstat_type_t type);

// The cell for one ReadStat value: tagged missing ".a", system missing ".", numbers widened
// exactly to double, strings as UTF-8 text.
Cell cellFromValue(readstat_value_t value);

// Receives ReadStat's callbacks during one parse: the dictionary is collected here, each row is
// streamed into the spool. The handlers are public so that their refusal of out-of-order or
// absent arguments can be tested directly.
class ReadStatHandlers {
public:
    // A SAS table's variables are marked as such, and name no label set: SAS keeps value labels
    // in a catalog, which the application applies by format name.
    ReadStatHandlers(TableDictionary& dictionary, RowSpool& spool,
                     std::size_t labelSetNameLimit = labelSetField,
                     FormatFamily family = FormatFamily::spssOrStata);

    // What the SPSS file's dictionary holds beyond ReadStat's reach: each variable takes its
    // attributes as it is read, the file its attributes and sets.
    void useSavExtensions(SavExtensions extensions);

    // Installs the handlers (and the progress handler when progress is set) on parser.
    void install(readstat_parser_t* parser, const std::function<void(double)>& progress);

    // Once `count` rows are parsed, waits until they are in the spool's file and tells
    // `observer` the dictionary so far and their offsets (as RowSpool::offsets gives them).
    using FirstRowsObserver =
        std::function<void(const TableDictionary&, std::span<const std::uint64_t> offsets)>;
    void tellFirstRows(std::int64_t count, FirstRowsObserver observer);
    // Only these of the file's columns (ascending) are read; the others are passed over by
    // ReadStat itself, and a set or the weight naming one of them is left out without a word.
    void readOnlyColumns(std::vector<std::size_t> columns) { wanted = std::move(columns); }
    // Only the rows `keeper` keeps go into the spool (it hears their numbers in the file); the
    // others are parsed, and counted, as every row is. No first rows are told.
    void keepRowsBy(RowKeeper& rowKeeper, std::string sourceName) {
        keeper = &rowKeeper;
        keeperSource = std::move(sourceName);
    }
    // The encoding the texts of a file that declares none are read in (ReadStat's own choice for
    // its format), told as the file's, so that reading it again offers what is shown.
    void assumeEncoding(std::string encoding) { assumedEncoding = std::move(encoding); }

    static int handleVariable(int index, readstat_variable_t* variable, const char* labelSet,
                              void* context);
    static int handleValueLabel(const char* labelSet, readstat_value_t value, const char* label,
                                void* context);
    static int handleValue(int rowIndex, readstat_variable_t* variable, readstat_value_t value,
                           void* context);
    static int handleProgress(double fraction, void* context);
    static int handleMetadata(readstat_metadata_t* metadata, void* context);
    static int handleNote(int index, const char* note, void* context);
    static int handleWeight(readstat_variable_t* variable, void* context);

    // After the parse returned: throws the failure that made a handler abort (the spool's, or a
    // value the table cannot store), if there was one.
    void throwStoredFailure();
    // Completes the spool once the parse has succeeded; throws if the last row is incomplete.
    void finish(const std::string& sourceName);
    // Completes the spool with the whole rows read when the parse stopped short, leaving out a
    // row it stopped inside.
    void finishPartial();
    // The rows read whole, and how many the file says it holds (-1 when it does not say).
    std::int64_t rowsReadWhole() const { return rowsRead; }
    std::int64_t rowsDeclared() const { return declaredRows; }
    // The bytes of one of the file's rows as stored, every column counted (read or passed over).
    std::uint64_t rowStorageBytes() const { return storageBytes; }

    // Whether the first rows were told, and whether value labels came after them (a Stata file
    // keeps its labels after its rows): all else the dictionary holds was told with them.
    bool toldFirstRows() const { return firstRowsTold; }
    bool labelsCameAfterFirstRows() const { return labelsAfterFirstRows; }

    // After finish: the wide rows' cell checkpoints (SpoolWriter::takeCellCheckpoints).
    std::vector<std::uint64_t> takeCellCheckpoints() { return writer.takeCellCheckpoints(); }

    // Bytes of the file's texts that were not well-formed UTF-8 and became U+FFFD here.
    std::uint64_t replacedByteCount() const { return replacedBytes; }

private:
    // Once every variable is known: the sets and the weight, their variables found by name.
    void settleDictionaryDetails();
    void appendValue(const readstat_value_t& value);
    // Narrows what the pending variable's values are known to be (TableDictionary's
    // wholeNumberBits) by one more.
    void noteWholeness(double number) {
        std::uint64_t& bits = dictionary.wholeNumberBits[pendingCount];
        if (bits == 0) {
            return;
        }
        constexpr double exactLimit = 9007199254740992.0; // 2^53
        if (number != std::trunc(number) || std::fabs(number) > exactLimit ||
            (number == 0 && std::signbit(number))) {
            bits = 0;
        } else if (bits == 32 && (number < -2147483648.0 || number > 2147483647.0)) {
            bits = 64;
        }
    }
    std::string labelSetName(const char* name);
    // A text from the file as well-formed UTF-8, its replacements counted.
    std::string textFromFile(std::string_view bytes);
    std::string textFromFile(const char* bytes) {
        return bytes ? textFromFile(std::string_view(bytes)) : std::string();
    }

    TableDictionary& dictionary;
    SpoolWriter writer;
    std::int64_t rowsRead = 0;
    std::int64_t declaredRows = -1;
    std::uint64_t storageBytes = 0;
    std::size_t labelSetNameLimit;
    FormatFamily family;
    const std::function<void(double)>* progress = nullptr;
    std::size_t pendingCount = 0;
    std::exception_ptr storedFailure;
    std::uint64_t replacedBytes = 0;
    std::string scratch;
    std::int64_t firstRowsCount = 0;
    std::string assumedEncoding;
    FirstRowsObserver firstRows;
    std::vector<std::size_t> wanted;
    RowKeeper* keeper = nullptr;
    std::string keeperSource;
    std::vector<CellView> keeperCells;
    std::set<std::string> skippedNames; // in capitals
    bool firstRowsTold = false;
    bool labelsAfterFirstRows = false;
    // The attributes of each variable by its name in capitals, long and short.
    std::map<std::string, Attributes> attributesByName;
    std::map<std::string, std::string> longNames;
    std::map<std::string, Alignment> alignmentsByName;
    // The missing values of long texts (SavExtensions), by name in capitals.
    std::map<std::string, std::vector<std::string>> longTextMissing;
    std::vector<ResponseSet> pendingSets;
    bool detailsSettled = false;
};

} // namespace lumetra::helper
