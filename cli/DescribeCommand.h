#pragma once

#include "LumetraCore/table/DataTable.h"
#include "cli/CommandRun.h"

#include <filesystem>
#include <string>

namespace CLI {
class App;
} // namespace CLI

namespace lumetra::cli {

// lumetra-cli describe FILE [--json]: the dictionary and the row count.
struct DescribeOptions {
    std::filesystem::path file;
    bool json = false;
    ReadingOptions reading;
};
int runDescribe(const DescribeOptions& options, CommandContext& context);
// Adds the command to the parser, its options filling options.
CLI::App* addDescribeCommand(CLI::App& app, DescribeOptions& options);

// The dictionary of a table as a readable report: row count, one line per variable, then the
// value labels of each labelled variable.
std::string describeText(const DataTable& table);

} // namespace lumetra::cli
