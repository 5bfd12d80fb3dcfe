#pragma once

#include "LumetraCore/view/RowChoice.h"
#include "cli/CommandRun.h"

#include <CLI/CLI.hpp>
#include <string>

namespace lumetra::cli {

// The option groups several commands share, declared once for each command that takes them.

// "The data file (.sav, .zsav, .por, .dta, …)", for a command's FILE.
std::string dataFileHelp();

// --encoding, --catalog, --partial, --verbose.
void addReadingOptions(CLI::App& command, ReadingOptions& reading);
// --where, --sort.
void addRowOptions(CLI::App& command, RowChoice& rows);
// --weight.
void addWeightOption(CLI::App& command, std::string& weight);
// --variables, --labels and --dates; datesAsDates: the command shows its cells to a person (head),
// dates as dates unless told otherwise; else it writes them (convert).
void addShowingOptions(CLI::App& command, ShowingOptions& showing, bool datesAsDates);

} // namespace lumetra::cli
