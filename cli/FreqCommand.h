#pragma once

#include "LumetraCore/table/DataTable.h"
#include "cli/CommandRun.h"

#include <filesystem>
#include <string>
#include <vector>

namespace CLI {
class App;
} // namespace CLI

namespace lumetra::cli {

// lumetra-cli freq FILE VARIABLE… [--json]: a frequency table for each variable.
struct FreqOptions {
    std::filesystem::path file;
    std::vector<std::string> variables;
    bool json = false;
    ReadingOptions reading;
    RowChoice rows;     // --where, --sort
    std::string weight; // --weight: a variable, "none", or empty for the file's own
};
int runFreq(const FreqOptions& options, CommandContext& context);
// Adds the command to the parser, its options filling options.
CLI::App* addFreqCommand(CLI::App& app, FreqOptions& options);

// The named columns, in the order given, of any kind. Throws OrvoError for a name the table lacks.
std::vector<std::size_t> frequencyColumns(const DataTable& table,
                                          const std::vector<std::string>& names);

// One frequency table per variable, laid out as statistics programs do: value, label, count,
// percent, valid percent and cumulative percent; valid values, then missing ones, then a total.
std::string frequenciesText(const DataTable& table, const std::vector<std::size_t>& columns,
                            const std::vector<VariableStatistics>& statistics,
                            const std::string& chosen = {},
                            std::optional<std::size_t> weight = std::nullopt);

// The pieces of those: the heading ("x.sav: 1500 rows, weighted by “wt”"), one variable's table
// with its heading line, and one variable's JSON object.
std::string frequencyHeading(const DataTable& table, const std::string& chosen,
                             std::optional<std::size_t> weight, std::int64_t rowsWithoutWeight);
std::string variableFrequenciesText(const Variable& variable, const Frequencies& frequencies);
std::string variableFrequenciesJson(const Variable& variable, const Frequencies& frequencies);

// [{"name","total","valid","tooManyValues","rows":[{"value","label","status","count","percent",
// "validPercent","cumulativePercent"}]}]; a value as the JSON export writes cells, absent
// percents as null.
std::string frequenciesJson(const DataTable& table, const std::vector<std::size_t>& columns,
                            const std::vector<VariableStatistics>& statistics);

} // namespace lumetra::cli
