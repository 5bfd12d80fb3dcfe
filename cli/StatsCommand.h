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

// lumetra-cli stats FILE [VARIABLE…] [--json]: N, mean, SD, min, median and max.
struct StatsOptions {
    std::filesystem::path file;
    std::vector<std::string> variables;
    bool json = false;
    ReadingOptions reading;
    RowChoice rows;     // --where, --sort
    std::string weight; // --weight: a variable, "none", or empty for the file's own
};
int runStats(const StatsOptions& options, CommandContext& context);
// Adds the command to the parser, its options filling options.
CLI::App* addStatsCommand(CLI::App& app, StatsOptions& options);

// The columns to summarise: every numeric variable when no names are given, else the named ones
// in the order given. Throws OrvoError for a name the table lacks or a text variable.
std::vector<std::size_t> statisticsColumns(const DataTable& table,
                                           const std::vector<std::string>& names);

// N, mean, SD, min, median and max as a readable table.
std::string statisticsText(const DataTable& table, const std::vector<std::size_t>& columns,
                           const std::vector<Summary>& summaries, const std::string& chosen = {},
                           std::optional<std::size_t> weight = std::nullopt);

// [{"name","n","mean","sd","min","median","max"}, …], absent values as null.
std::string statisticsJson(const DataTable& table, const std::vector<std::size_t>& columns,
                           const std::vector<Summary>& summaries);

} // namespace lumetra::cli
