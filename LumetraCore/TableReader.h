#pragma once

#include "LumetraCore/DataTable.h"
#include "LumetraCore/SpoolWriter.h"

#include <exception>
#include <readstat.h>
#include <string_view>

namespace lumetra {

struct ReaderReport;

// The widest field a value-label set name can fill in any supported file.
inline constexpr std::size_t labelSetField = 129;

enum class SourceFormat { spss, stata };

// Decides the format from a file's first bytes ("$FL2", "$FL3" or "<stata_dta>").
// Throws OrvoError "Expected an SPSS SAV or Stata 117–119 DTA file." for anything else.
SourceFormat sniffSourceFormat(std::string_view firstBytes);

// The kind name of a ReadStat storage type ("String", "Int8", …, "Unknown").
std::string kindOfType(readstat_type_t type);

// The cell for one ReadStat value: tagged missing ".a", system missing ".", numbers widened
// exactly to double, strings as UTF-8 text.
Cell cellFromValue(readstat_value_t value);

// Drives ReadStat over one file and builds the DataTable from its callbacks. The handlers are
// public so that their refusal of out-of-order or absent arguments can be tested directly.
class TableReader {
public:
    // The whole open: the file is opened and sniffed here, parsed in the reader process.
    static std::shared_ptr<const DataTable> read(const std::filesystem::path& path,
                                                 const ProgressObserver& progress,
                                                 const ReaderProcessOptions& options);

    // The parse itself, in this process, from an open descriptor into an empty table; what the
    // reader process runs. Throws the failures of opening a file (OrvoError, SystemError).
    static void parse(int inputDescriptor, SourceFormat format, DataTable& table,
                      const ProgressObserver& progress);

    explicit TableReader(DataTable& table);

    static int handleVariable(int index, readstat_variable_t* variable, const char* labelSet,
                              void* context);
    static int handleValueLabel(const char* labelSet, readstat_value_t value, const char* label,
                                void* context);
    static int handleValue(int rowIndex, readstat_variable_t* variable, readstat_value_t value,
                           void* context);
    static int handleProgress(double fraction, void* context);

    // Completes the table once the parse has succeeded: the last rows reach the spool, and each
    // variable gets the labels of its set (only now, because Stata stores its sets after the rows).
    void finish();

    std::size_t pendingCells() const { return pendingCount; }
    const std::exception_ptr& failure() const { return storedFailure; }

    // Fills a table from the reader process's report, trusting nothing in it.
    static void adoptReport(DataTable& table, ReaderReport&& report);

private:
    void appendValue(readstat_value_t value);
    void attachValueLabels();
    std::string labelSetName(const char* name) const;

    DataTable& table;
    SpoolWriter writer;
    std::int64_t rowsRead = 0;
    std::size_t labelSetNameLimit = labelSetField;
    const ProgressObserver* progress = nullptr;
    std::size_t pendingCount = 0;
    std::exception_ptr storedFailure;
};

} // namespace lumetra
