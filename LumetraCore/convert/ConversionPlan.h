#pragma once

#include "LumetraCore/convert/ConversionReport.h"
#include "LumetraCore/convert/DateConversion.h"
#include "LumetraCore/model/TargetDictionary.h"
#include "LumetraCore/model/TransportOptions.h"
#include "LumetraCore/table/DataTable.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace lumetra {

// What a first pass over the rows learns of a column: a text column's longest text, in bytes.
struct ColumnSurvey {
    std::uint64_t longestText = 0;
};

// How one column's cells reach the target file.
struct ColumnConversion {
    std::size_t column = 0; // in the table
    TargetStorage storage = TargetStorage::float64;
    std::optional<DateConversion> date;
    // The target keeps tagged missing values (.a–.z): Stata does, SPSS does not.
    bool keepsTags = false;
    // Its user-missing declarations are not written, so its user-missing cells are counted.
    bool dropsUserMissing = false;
    // User-missing codes written as the target's tagged missing values instead (a code and
    // its tag, 'a' … 'z'), when asked for.
    std::vector<std::pair<double, char>> userMissingTags;
    // A text longer than this many bytes is cut (SPSS holds 32,767).
    std::uint32_t textLimit = UINT32_MAX;
    // The report's entries that count this column's cells, or -1.
    int dateChange = -1;
    int tagChange = -1;
    int userMissingChange = -1;
    int userMissingTagChange = -1;
    int cutChange = -1;
    int rangeChange = -1;
    // A number of a greater magnitude is beyond the target's range (when rangeChange is set).
    double rangeLimit = 0;
    // A duration shown by Stata as a clock: the cells of a day or more, or below zero, which
    // show only their time of day there.
    int clockChange = -1;
};

// The whole translation of a table into one statistical format, decided before a row is
// written: the target's dictionary, each column's conversion, and the changes to report.
struct ConversionPlan {
    TargetDictionary dictionary;
    std::vector<ColumnConversion> columns;
    ConversionReport report;
    // Entries that are reported only if they touched cells (a tagged value turned
    // system-missing, a text cut): most columns have none.
    std::vector<bool> onlyWithCells;

    // The report once the cells are counted.
    ConversionReport finishedReport() const;
};

// columns: the table's columns to write, in order; survey: one per column; weight: the variable
// the rows written are weighted by (the table's own unless a view chose another or none).
// Throws OrvoError when a transport file cannot hold a text column's texts and cutting them was
// not asked for. tagUserMissing: a Stata or SAS transport file gets each variable's single
// user-missing codes as its tagged missing values (.a, .b, … in the codes' order), their labels
// with them.
ConversionPlan planConversion(const DataTable& table, std::span<const std::size_t> columns,
                              std::span<const ColumnSurvey> survey, StatisticalFormat format,
                              const TransportOptions& transport, std::optional<std::size_t> weight,
                              bool tagUserMissing = false);
inline ConversionPlan planConversion(const DataTable& table, std::span<const std::size_t> columns,
                                     std::span<const ColumnSurvey> survey, StatisticalFormat format,
                                     const TransportOptions& transport = {}) {
    return planConversion(table, columns, survey, format, transport, table.fileWeight());
}

} // namespace lumetra
