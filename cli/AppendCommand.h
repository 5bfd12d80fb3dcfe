#pragma once

#include "cli/CommandRun.h"
#include "cli/ConvertCommand.h"

#include <string>

namespace CLI {
class App;
} // namespace CLI

namespace lumetra::cli {

// lumetra-cli append A B C … -o OUTPUT: the files' rows stacked into one file, their variables
// matched by name. --plan only checks the dictionaries (exit status 0 when they agree, 1 when
// they differ, 2 when they cannot be stacked or on trouble); --dry-run shows the plan for the
// output without writing it.
struct AppendCommandOptions {
    // The files (sources), the output and every option of how it is written, as convert has
    // them.
    ConvertOptions target;
    std::string sourceVariable;
    bool textWins = false;
    bool dryRun = false;
    bool planOnly = false;
    bool json = false;
};
int runAppend(const AppendCommandOptions& options, CommandContext& context);
CLI::App* addAppendCommand(CLI::App& app, AppendCommandOptions& options);

} // namespace lumetra::cli
