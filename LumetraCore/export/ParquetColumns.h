#pragma once

#include "LumetraCore/convert/ConversionReport.h"
#include "LumetraCore/convert/DateConversion.h"
#include "LumetraCore/export/ExportColumns.h"
#include "LumetraCore/parquet/ColumnChunkBuilder.h"
#include "LumetraCore/parquet/ParquetSchema.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace lumetra {

// What a variable's cells become in Parquet.
enum class ParquetValue : std::uint8_t {
    float64,
    int32, // an integer display format whose values are all whole and fit
    int64,
    date,      // days since 1970
    timestamp, // microseconds since 1970, local
    time,      // microseconds since midnight
    text,
    labelText, // a number shown as its value label (--labels), else as its number
};

// How a date or time variable's numbers count: for timestamps and times the microseconds in a
// unit, for dates the units in a day, and how many units 1970 begins after the source's epoch.
struct TemporalScale {
    std::int64_t microsPerUnit = 1000000;
    std::int64_t unitsPerDay = 86400;
    std::int64_t unitsBefore1970 = 0;
};

// How one exported variable becomes one Parquet column (and, when asked, a second column of
// its missing codes), and what of it Parquet could not hold: counted as the cells are written.
class ParquetColumn {
public:
    ParquetColumn(const Variable& variable, std::size_t tableColumn, ParquetValue value,
                  bool showsLabels);

    std::size_t tableColumn() const { return column; }
    ParquetValue value() const { return kind; }

    // Adds the cell to the chunk, and its missing code to the codes' chunk if there is one.
    void add(const CellView& cell, parquet::ColumnChunkBuilder& chunk,
             parquet::ColumnChunkBuilder* codes);

    // Each missing code's count ("-9" → 12, ".a" → 3), user-missing values and tagged ones.
    const std::map<std::string, std::int64_t, std::less<>>& missingCodes() const { return codes; }
    std::int64_t userMissingCells() const { return userMissing; }
    std::int64_t taggedCells() const { return tagged; }
    // Durations a Parquet TIME cannot hold (a day or more, or below zero), written as null.
    std::int64_t timesOutOfRange() const { return outOfRange; }
    // Dates with a time of day, which a Parquet DATE drops.
    std::int64_t timesOfDayDropped() const { return dayTimesDropped; }
    // Whether Stata's periods are written as their first days.
    bool writesPeriodsAsDays() const { return period.has_value(); }

private:
    void addNumber(const CellView& cell, parquet::ColumnChunkBuilder& chunk,
                   parquet::ColumnChunkBuilder* codes);
    void addCode(std::string_view code, parquet::ColumnChunkBuilder& chunk,
                 parquet::ColumnChunkBuilder* codes);

    const Variable& variable;
    std::size_t column;
    ParquetValue kind;
    bool declaresMissing;
    std::optional<DateConversion> period;
    bool timeOfDay = false;
    TemporalScale scale;
    std::optional<ColumnPresenter> presenter;
    std::string scratch;
    std::map<std::string, std::int64_t, std::less<>> codes;
    std::int64_t userMissing = 0;
    std::int64_t tagged = 0;
    std::int64_t outOfRange = 0;
    std::int64_t dayTimesDropped = 0;
};

// The whole plan: the schema and each variable's column, decided before a row is written.
struct ParquetPlan {
    std::vector<parquet::ColumnSchema> schema;
    std::vector<ParquetColumn> columns;
    // For each of columns, the schema index of its missing codes' column, or -1.
    std::vector<int> codeColumns;
};

ParquetPlan planParquet(const ExportColumns& columns, bool missingCodeColumns);

// What Parquet could not hold as the table has it, once the cells are written.
ConversionReport parquetReport(const ExportColumns& columns, const ParquetPlan& plan);

// The missing codes' counts as JSON: {"q1":{"-9":12,".a":3},…}, columns with none left out.
std::string missingCodesJson(const ParquetPlan& plan);

} // namespace lumetra
