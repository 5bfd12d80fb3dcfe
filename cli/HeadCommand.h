#pragma once

#include "LumetraCore/export/ExportColumns.h"
#include "LumetraCore/table/DataTable.h"
#include "cli/CommandRun.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace CLI {
class App;
} // namespace CLI

namespace lumetra::cli {

// lumetra-cli head FILE [-n ROWS]: the first rows as a readable table.
struct HeadOptions {
    std::filesystem::path file;
    std::int64_t rowLimit = 10;
    bool formats = false; // numbers as their display formats write them
    ShowingOptions showing;
    ReadingOptions reading;
    RowChoice rows; // --where, --sort
};
int runHead(const HeadOptions& options, CommandContext& context);
// Adds the command to the parser, its options filling options.
CLI::App* addHeadCommand(CLI::App& app, HeadOptions& options);

// The first rowLimit rows as a readable table, numbered from 1, cells shown as options ask.
std::string headText(const DataTable& table, std::int64_t rowLimit, const ExportOptions& options,
                     const std::string& chosen = {});

} // namespace lumetra::cli
