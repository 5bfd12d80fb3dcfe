// lumetra-cli: look into SPSS and Stata files and convert them from the command line.
#include "LumetraCore/export/BatchConversion.h"
#include "LumetraCore/export/TableExport.h"
#include "LumetraCore/model/FailureSentence.h"
#include "LumetraCore/table/DataTable.h"
#include "OrvoKit/SystemError.h"
#include "cli/ConvertCommand.h"
#include "cli/DescribeCommand.h"
#include "cli/ProgressLine.h"
#include "cli/StatsCommand.h"
#include "cli/UsageError.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <fmt/format.h>

namespace {

using namespace lumetra;
namespace fs = std::filesystem;

struct Options {
    fs::path file;
    bool json = false;
    std::vector<std::string> variables;
    std::vector<fs::path> sources;
    fs::path output;
    fs::path into;
    std::optional<std::string> format;
};

void print(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
}

std::shared_ptr<const DataTable> openWithProgress(const fs::path& file,
                                                  cli::ProgressLine& progress) {
    if (!progress.isShown()) {
        return DataTable::open(file);
    }
    const std::string name = file.filename().string();
    auto table = DataTable::open(file, [&](const Progress& step) {
        if (progress.due()) {
            progress.show(fmt::format("Reading {}\u2026 {:.0f}%", name, step.fraction * 100));
        }
    });
    progress.clear();
    return table;
}

// The file a failure concerns, so its sentence can name it.
struct CurrentFile {
    fs::path path;
};

int describe(const Options& options, CurrentFile& current) {
    current.path = options.file;
    cli::ProgressLine progress;
    auto table = openWithProgress(options.file, progress);
    print(options.json ? cli::describeJson(*table) : cli::describeText(*table));
    return 0;
}

int stats(const Options& options, CurrentFile& current) {
    current.path = options.file;
    cli::ProgressLine progress;
    auto table = openWithProgress(options.file, progress);
    current.path.clear(); // what fails from here on names its own subject
    auto columns = cli::statisticsColumns(*table, options.variables);
    auto summaries = table->summaries(columns);
    print(options.json ? cli::statisticsJson(*table, columns, summaries)
                       : cli::statisticsText(*table, columns, summaries));
    return 0;
}

int convertOne(const Options& options, CurrentFile& current) {
    if (options.sources.size() != 1) {
        throw cli::UsageError(
            "Give exactly one FILE with -o, or convert several with --into FOLDER.");
    }
    const fs::path& source = options.sources.front();
    TableFormat format = cli::outputFormat(options.output, options.format);
    current.path = source;
    cli::ProgressLine progress;
    auto table = openWithProgress(source, progress);
    current.path = options.output;
    const std::string name = options.output.filename().string();
    TableExport::write(*table, format, options.output, [&](const Progress& step) {
        if (progress.due()) {
            progress.show(
                fmt::format("Writing {}\u2026 {} of {} rows", name, step.done, step.total));
        }
    });
    return 0;
}

int convertMany(const Options& options) {
    if (!options.format) {
        throw cli::UsageError("Converting into a folder needs --to csv, tsv, json or xlsx.");
    }
    TableFormat format = cli::outputFormat({}, options.format);
    cli::ProgressLine progress;
    fs::path folder =
        convertBatch(options.sources, options.into, format, [&](const Progress& step) {
            if (step.done < step.total) {
                progress.show(fmt::format("Converting {} of {}: {}", step.done + 1, step.total,
                                          step.file.filename().string()));
            }
        });
    progress.clear();
    print(batchSuccessMessage(options.sources.size(), format) + "\n" + folder.string() + "\n");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"Look into SPSS (.sav, .zsav) and Stata 117-119 (.dta) files and convert them.",
                 "lumetra-cli"};
    app.require_subcommand(1);
    Options options;

    auto* describeCommand = app.add_subcommand(
        "describe",
        "Print a file's dictionary (variables, value labels, missing values) and row count.");
    describeCommand->add_option("FILE", options.file, "The .sav, .zsav or .dta file")->required();
    describeCommand->add_flag("--json", options.json, "Print one JSON object instead of a table");

    auto* statsCommand =
        app.add_subcommand("stats", "Print N, mean, SD, min, median and max of numeric variables "
                                    "(user-missing values left out).");
    statsCommand->add_option("FILE", options.file, "The .sav, .zsav or .dta file")->required();
    statsCommand->add_option("VARIABLE", options.variables,
                             "Variables to summarise (default: every numeric one)");
    statsCommand->add_flag("--json", options.json, "Print a JSON array instead of a table");

    auto* convertCommand = app.add_subcommand(
        "convert",
        "Convert one file (-o OUTPUT) or many (--into FOLDER) to CSV, TSV, JSON or XLSX.\n"
        "  lumetra-cli convert survey.sav -o survey.csv\n"
        "  lumetra-cli convert --to json a.sav b.dta --into exports/");
    convertCommand->add_option("FILE", options.sources, "Source files (.sav, .zsav, .dta)")
        ->required();
    auto* outputOption = convertCommand->add_option(
        "-o,--output", options.output, "The output file; its extension names the format");
    auto* intoOption = convertCommand->add_option(
        "--into", options.into,
        "Convert every FILE into a new folder \"Converted XXXXXXXX\" inside this one");
    outputOption->excludes(intoOption);
    convertCommand->add_option("--to", options.format, "The format: csv, tsv, json or xlsx")
        ->check(CLI::IsMember({"csv", "tsv", "json", "xlsx"}));

    try {
        app.parse(argc, argv);
        if (convertCommand->parsed() && outputOption->count() == 0 && intoOption->count() == 0) {
            throw CLI::RequiredError("Either -o OUTPUT or --into FOLDER");
        }
    } catch (const CLI::ParseError& error) {
        // CLI11 gives 0 for --help; every usage error is status 2.
        return app.exit(error) == 0 ? 0 : 2;
    }

    CurrentFile current;
    try {
        if (describeCommand->parsed()) {
            return describe(options, current);
        }
        if (statsCommand->parsed()) {
            return stats(options, current);
        }
        return intoOption->count() > 0 ? convertMany(options) : convertOne(options, current);
    } catch (const cli::UsageError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 2;
    } catch (const std::exception& error) {
        std::fflush(stdout);
        std::string sentence = current.path.empty() ? std::string(error.what())
                                                    : fileFailureSentence(current.path, error);
        std::fprintf(stderr, "%s\n", sentence.c_str());
        return 1;
    }
}
