#pragma once

#include "LumetraCore/Cell.h"
#include "LumetraCore/ReaderOptions.h"
#include "LumetraCore/RowSpool.h"
#include "LumetraCore/Summary.h"
#include "LumetraCore/Variable.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

namespace lumetra {

// Value-label sets by name.
using LabelSets = std::map<std::string, ValueLabels>;

// Reports how far an open has read its file, from 0 to 1.
using ProgressObserver = std::function<void(double fraction)>;

// One opened SPSS or Stata file: its dictionary, its value-label sets and its rows, which live
// in an unlinked spool file for exactly as long as the table does.
//
// A table is complete when open() returns it and never changes afterwards, so it is shared as
// std::shared_ptr<const DataTable> and read from any number of threads without locks.
class DataTable {
public:
    // Reads the whole file (.sav, .zsav, or .dta of format 117–119). Throws SystemError when the
    // file cannot be opened or read, and OrvoError for every other failure; a failed open leaves
    // nothing behind.
    //
    // ReadStat parses in a separate, locked-down reader process (see ReaderProcess): a hostile
    // file can at worst make that process fail, which is reported as a damaged file.
    static std::shared_ptr<const DataTable> open(const std::filesystem::path& path,
                                                 const ProgressObserver& progress = {},
                                                 const ReaderProcessOptions& reader = {});

    // An empty table whose spool lives in spoolDirectory (the temporary directory by default).
    explicit DataTable(std::string source);
    DataTable(std::string source, const std::filesystem::path& spoolDirectory);
    // An empty table around a spool that already exists.
    DataTable(std::string source, orvo::FileHandle spoolFile);

    const std::vector<Variable>& variables() const { return variableList; }
    // The value-label set name of each variable, "" for none.
    const std::vector<std::string>& sets() const { return setNames; }
    const LabelSets& labels() const { return labelSets; }
    // The opened file's name, extension included.
    const std::string& source() const { return sourceName; }

    std::int64_t rowCount() const { return spool.rowCount(); }
    std::span<const std::uint64_t> offsets() const { return spool.offsets(); }
    int spoolDescriptor() const { return spool.descriptor(); }

    // The cells of one row, read from the spool with one positioned read.
    // Throws OrvoError "Row is outside the table." or "Cannot read the local row cache.".
    std::vector<Cell> row(std::int64_t index) const;

    // Statistics of one numeric variable over every row, its user-missing values, missing codes
    // and texts left out. Checks `stop` before rows 0, 512, 1024, … and throws
    // OperationCancelled once a stop is requested. `column` must be a valid variable index.
    Summary summary(std::size_t column, std::stop_token stop = {}) const;
    // The same for several variables in one pass over the rows.
    std::vector<Summary> summaries(std::span<const std::size_t> columns, std::stop_token stop = {}) const;

private:
    friend class TableReader;

    std::vector<Variable> variableList;
    std::vector<std::string> setNames;
    LabelSets labelSets;
    RowSpool spool;
    std::string sourceName;
};

} // namespace lumetra
