#pragma once

#include "LumetraCore/convert/ConversionReport.h"
#include "LumetraCore/export/TableFormat.h"
#include "LumetraCore/model/TransportOptions.h"
#include "cli/CommandRun.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace CLI {
class App;
} // namespace CLI

namespace lumetra::cli {

// lumetra-cli convert FILE -o OUTPUT, or FILE… --into FOLDER: exports and conversions.
struct ConvertOptions {
    std::vector<std::filesystem::path> sources;
    std::filesystem::path output;
    std::filesystem::path into;
    bool toFolder = false; // --into was given
    std::filesystem::path report;
    std::optional<std::string> format;
    ShowingOptions showing;
    ReadingOptions reading;
    RowChoice rows; // --where, --sort
    // --xpt-version (given or not: a script that names the default still means a transport file),
    // --dataset, --truncate
    std::optional<int> xptVersion;
    TransportOptions transport;
    // --compression, --missing-codes
    std::optional<std::string> compression;
    bool missingCodeColumns = false;
    // --user-missing plain|extended: a Stata or SAS transport file's user-missing codes
    std::optional<std::string> userMissing;
};
// One file to -o, or every file --into a folder.
int runConvert(const ConvertOptions& options, CommandContext& context);
// Adds the command to the parser, its options filling options (toFolder once it is parsed).
CLI::App* addConvertCommand(CLI::App& app, ConvertOptions& options);

// Adds the options that say how a target is written, which append shares: --to, --report, each
// format's own options, --labels, --dates, --variables, --where, --sort and the reading options.
void addTargetOptions(CLI::App& command, ConvertOptions& options);

// The format options.output is written in, once the options are checked against it (a binary
// format for a terminal, options of another format); throws UsageError.
TableFormat checkedOutputFormat(const ConvertOptions& options);

// Writes the table to options.output (- for standard output) in the format, with the view the
// options choose and a progress line; returns what the target could not hold, and tells
// rowsWritten how many rows were written. The output is the failure subject from here on.
ConversionReport writeConverted(const DataTable& table, TableFormat format,
                                const ConvertOptions& options, CommandContext& context,
                                std::int64_t* rowsWritten = nullptr);

// The format named by --to, else the one the output's extension names ("csv" … "dta", in any
// case). Throws UsageError when neither tells, or when they name different formats.
TableFormat outputFormat(const std::filesystem::path& output,
                         const std::optional<std::string>& requested);

} // namespace lumetra::cli
