#pragma once

#include "LumetraCore/model/Cell.h"
#include "LumetraCore/model/CellView.h"
#include "LumetraCore/model/Distribution.h"
#include "LumetraCore/model/FileIdentity.h"
#include "LumetraCore/model/Frequencies.h"
#include "LumetraCore/model/HelperOptions.h"
#include "LumetraCore/model/LabelCatalog.h"
#include "LumetraCore/model/Progress.h"
#include "LumetraCore/model/RowsAtRead.h"
#include "LumetraCore/model/Summary.h"
#include "LumetraCore/model/TableDictionary.h"
#include "LumetraCore/model/TextDecoding.h"
#include "LumetraCore/model/Variable.h"
#include "LumetraCore/spool/RowSpool.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

namespace lumetra {

// What one pass over a variable's values tells.
struct VariableStatistics {
    Summary summary;
    Frequencies frequencies;
    Distribution distribution;

    friend bool operator==(const VariableStatistics&, const VariableStatistics&) = default;
};

// One opened SPSS, Stata or SAS file: its dictionary, its value-label sets and its rows, which live
// in an unlinked spool file for exactly as long as the table does.
//
// A table is complete when it is made and never changes afterwards, so it is shared as
// std::shared_ptr<const DataTable> and read from any number of threads without locks.
class DataTable {
public:
    // Reads the whole file (.sav, .zsav, .por, .dta of release 104–119, .sas7bdat or .xpt; the
    // format is told by the first bytes). A SAS table takes its value labels from reader.catalog,
    // else from a catalog beside the file ("name.sas7bcat", else "formats.sas7bcat"); a catalog
    // that cannot be used is told in labelCatalog().warning. Throws SystemError when the
    // file cannot be opened or read, OperationCancelled once `stop` is requested, and OrvoError
    // for every other failure; a failed or cancelled open leaves nothing behind.
    //
    // ReadStat parses in a separate, locked-down helper process (see ReaderProcess): a hostile
    // file can at worst make that process fail, which is reported as a damaged file.
    // reader.encoding reads the texts in another encoding than the file declares; a name iconv
    // does not know is refused before the file is read. Bytes that are no text in the encoding
    // become U+FFFD and are counted in textDecoding(): they never refuse the file.
    //
    // firstRows, when set, is handed a table of the file's first rows as soon as they are read
    // (on the calling thread, while the rest is read): its variables as far as known, without
    // the value labels a file keeps after its rows or takes from a catalog. Files of fewer rows
    // than a window's page give none.
    using FirstRowsObserver = std::function<void(std::shared_ptr<const DataTable>)>;
    static std::shared_ptr<const DataTable> open(const std::filesystem::path& path,
                                                 const ProgressObserver& progress = {},
                                                 std::stop_token stop = {},
                                                 const HelperOptions& reader = {},
                                                 const FirstRowsObserver& firstRows = {});

    // A table of these rows. Each variable gets the value labels of its set (whatever labels it
    // came with), so the two can never disagree. sourceFile is the file it was read from, if any.
    DataTable(std::string source, TableDictionary dictionary, RowSpool rows,
              std::optional<FileIdentity> sourceFile = std::nullopt, TextDecoding decoding = {},
              LabelCatalog catalog = {}, RowsAtRead chosenRows = {});

    const std::vector<Variable>& variables() const { return dictionary.variables; }
    // The value-label set name of each variable, "" for none.
    const std::vector<std::string>& sets() const { return dictionary.sets; }
    const LabelSets& labels() const { return dictionary.labels; }
    // The file's own label and (SAS) data-set name, empty where the file has none.
    const std::string& fileLabel() const { return dictionary.fileLabel; }
    const std::string& tableName() const { return dictionary.tableName; }
    // The sentence that says the file ends before its rows do, when it was opened for the rows
    // it has (HelperOptions::partial); empty for a whole file.
    const std::string& cutShort() const { return dictionary.cutShort; }
    // The encoding the file declares for its texts; empty where it declares none.
    const std::string& fileEncoding() const { return dictionary.fileEncoding; }
    // The bytes of each variable's longest text (0 for numbers); empty when not known.
    const std::vector<std::uint64_t>& longestTexts() const { return dictionary.longestTexts; }
    // Whether each number variable holds whole numbers only (TableDictionary::wholeNumberBits).
    const std::vector<std::uint64_t>& wholeNumberBits() const { return dictionary.wholeNumberBits; }
    // The opened file's name, extension included, as well-formed UTF-8.
    const std::string& source() const { return sourceName; }
    // The file the table was read from, so that an export never overwrites it.
    const std::optional<FileIdentity>& sourceFile() const { return sourceIdentity; }
    // The encoding its texts were read in, and how many bytes were no text in it.
    const TextDecoding& textDecoding() const { return decoding; }
    // The format catalog the value labels came from, for a SAS table.
    const LabelCatalog& labelCatalog() const { return catalog; }

    std::int64_t rowCount() const { return rows.rowCount(); }
    // When a condition chose the rows as the file was read (HelperOptions::condition): that
    // condition, else empty. Every row of such a table is checked against it where rows are
    // chosen by it (chooseRows), so a reader that kept a row it should not have is caught.
    const std::string& conditionAtRead() const { return chosenAtRead.condition; }
    // The rows of the file, and the number in the file (from 0) of one of the table's rows:
    // rowCount() and the index itself unless a condition chose the rows as the file was read.
    std::int64_t fileRowCount() const;
    std::int64_t fileRowOf(std::int64_t index) const;
    const RowSpool& spool() const { return rows; }

    // The cells of one row, read from the spool with one positioned read.
    // Throws OrvoError "Row is outside the table." or "Cannot read the local row cache.".
    std::vector<Cell> row(std::int64_t index) const;
    // The cells of columns first … first + count - 1 of one row (fewer at the row's end): a wide
    // table's row is read whole, but only these cells are made.
    std::vector<Cell> row(std::int64_t index, std::size_t first, std::size_t count) const;
    // The same through a buffer the caller keeps: a row of 100,000 cells is a megabyte, and a
    // fresh megabyte for each row read is mostly the kernel clearing new pages.
    std::vector<Cell> row(std::int64_t index, std::size_t first, std::size_t count,
                          std::string& record) const;

    // Statistics of one numeric variable over every row, its user-missing values, missing codes
    // and texts left out. Checks `stop` before rows 0, 512, 1024, … and throws
    // OperationCancelled once a stop is requested. `column` must be a valid variable index.
    Summary summary(std::size_t column, std::stop_token stop = {}) const;
    // The same for several variables in one pass over the rows: every row, or those of `rows`
    // (a view's), taken in the file's order whatever theirs, so that a sorted view's figures are
    // the filtered table's to the last bit.
    // `weight`, a numeric variable's index, weights each row by its value (SPSS's frequency
    // weights); rows whose weight is missing, user-missing, zero or negative are left out and
    // counted (Summary::rowsWithoutWeight).
    std::vector<Summary> summaries(std::span<const std::size_t> columns, std::stop_token stop = {},
                                   const std::vector<std::int64_t>* rows = nullptr,
                                   std::optional<std::size_t> weight = std::nullopt) const;
    // The statistics of each variable (numeric ones; a text variable's are empty), its
    // frequency table and its chart, in the same one pass.
    // `progress`, when given, hears of the rows read now and then.
    std::vector<VariableStatistics> statistics(std::span<const std::size_t> columns,
                                               std::stop_token stop = {},
                                               const std::vector<std::int64_t>* rows = nullptr,
                                               std::optional<std::size_t> weight = std::nullopt,
                                               const ProgressObserver& progress = {}) const;

    // What the file holds beyond its variables' JSON forms (see DictionaryDetails.h).
    const std::vector<std::string>& documents() const { return dictionary.documents; }
    const Attributes& fileAttributes() const { return dictionary.fileAttributes; }
    // Every set's variables are the table's.
    const std::vector<ResponseSet>& responseSets() const { return dictionary.responseSets; }
    const std::vector<std::string>& dictionaryWarnings() const { return dictionary.warnings; }
    const TableDictionary& wholeDictionary() const { return dictionary; }
    // The numeric variable the file weights its rows by, if it names one the table has.
    std::optional<std::size_t> fileWeight() const { return weightColumn; }

private:
    template <typename Visit, typename Skip>
    void scanColumns(std::span<const std::size_t> columns, std::stop_token stop,
                     const std::vector<std::int64_t>* rows, std::optional<std::size_t> weight,
                     Visit&& visit, Skip&& skip, const ProgressObserver& progress = {}) const;
    template <typename VisitRow>
    void scanRows(std::size_t lastColumn, std::stop_token stop,
                  const std::vector<std::int64_t>* rows, VisitRow&& visitRow,
                  const ProgressObserver& progress = {}) const;
    // Holds the weight and the sets to the variables there are.
    void checkDetails();
    // The cell's number when it is one and not a missing value of the column's variable.
    std::optional<double> validNumber(const CellView& cell, std::size_t column) const;
    // row(index, first, count, record) before its cells are counted.
    std::vector<Cell> cellsOfRow(std::int64_t index, std::size_t first, std::size_t count,
                                 std::string& record) const;

    TableDictionary dictionary;
    std::optional<std::size_t> weightColumn;
    RowSpool rows;
    std::string sourceName;
    std::optional<FileIdentity> sourceIdentity;
    TextDecoding decoding;
    LabelCatalog catalog;
    RowsAtRead chosenAtRead;
};

} // namespace lumetra
