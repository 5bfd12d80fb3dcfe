// lumetra-cli: look into SPSS, Stata and SAS files and convert them from the command line. This
// file only wires the parser to the commands, each of which lives in a file of its own.
#include "LumetraCore/export/StagingDirectory.h"
#include "LumetraCore/export/TableFormat.h"
#include "LumetraCore/model/DamagedFileError.h"
#include "LumetraCore/model/FailureSentence.h"
#include "LumetraCore/model/SourceFormat.h"
#include "OrvoKit/TemporaryDirectory.h"
#include "cli/CommandRun.h"
#include "cli/CommandSuggestion.h"
#include "cli/ConvertCommand.h"
#include "cli/DescribeCommand.h"
#include "cli/FreqCommand.h"
#include "cli/HeadCommand.h"
#include "cli/SignalStop.h"
#include "cli/StatsCommand.h"
#include "cli/TerminalOutput.h"
#include "cli/UsageError.h"

#include <CLI/CLI.hpp>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace {

using namespace lumetra;

// Everything printed must have reached standard output: a full disk or a closed pipe there is a
// failure like any other, not a success with nothing to show for it.
int finishStandardOutput(int status) {
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        if (errno == EPIPE) {
            return 128 + SIGPIPE; // its reader went away (… | head): as a pipe's end has it
        }
        cli::printError("Cannot write to standard output: " + std::string(std::strerror(errno)) +
                        ".\n");
        return 1;
    }
    return status;
}

} // namespace

int main(int argc, char** argv) {
    cli::SignalStop signals;
    // A reader of standard output that goes away (… | head) makes the next write fail with
    // EPIPE, and the export then removes what it staged; SIGPIPE's default would end the program
    // mid-export and leave its work folder behind.
    std::signal(SIGPIPE, SIG_IGN);

    CLI::App app{"Look into " + dataFileKinds(" and ") + " files and convert them.", "lumetra-cli"};
    const std::string dataFile = "The data file (" + dataFileExtensions(", ", " or ") + ")";
    app.set_version_flag("--version", cli::versionText());
    app.require_subcommand(1);
    cli::DescribeOptions describe;
    cli::StatsOptions stats;
    cli::ConvertOptions convert;
    cli::HeadOptions head;
    cli::FreqOptions freq;

    auto* describeCommand = app.add_subcommand(
        "describe",
        "Print a file's dictionary (variables, value labels, missing values) and row count.");
    describeCommand->add_option("FILE", describe.file, dataFile)->required();
    describeCommand->add_flag("--json", describe.json, "Print one JSON object instead of a table");

    auto* statsCommand =
        app.add_subcommand("stats", "Print N, mean, SD, min, median and max of numeric variables "
                                    "(user-missing values left out).");
    statsCommand->add_option("FILE", stats.file, dataFile)->required();
    statsCommand->add_option("VARIABLE", stats.variables,
                             "Variables to summarise (default: every numeric one)");
    statsCommand->add_flag("--json", stats.json, "Print a JSON array instead of a table");

    auto* convertCommand = app.add_subcommand(
        "convert",
        "Convert one file (-o OUTPUT) or many (--into FOLDER) to CSV, TSV, JSON, XLSX, Parquet "
        "(the dictionary in its metadata), an SPSS (.sav, .zsav) or Stata (.dta) file with its "
        "whole dictionary, or a SAS transport file (.xpt).\n"
        "  lumetra-cli convert survey.sav -o survey.csv\n"
        "  lumetra-cli convert survey.sav -o survey.dta --report changes.json\n"
        "  lumetra-cli convert survey.sav -o survey.parquet --labels\n"
        "  lumetra-cli convert survey.sav -o SURVEY.xpt --xpt-version 5 --truncate\n"
        "  lumetra-cli convert survey.sav -o - --to csv | head\n"
        "  lumetra-cli convert --to json a.sav b.dta --into exports/");
    convertCommand
        ->add_option("FILE", convert.sources,
                     "Source files (" + dataFileExtensions(", ", ", ") + ")")
        ->required();
    auto* outputOption = convertCommand->add_option(
        "-o,--output", convert.output,
        "The output file; its extension names the format. - is standard output");
    auto* intoOption = convertCommand->add_option(
        "--into", convert.into,
        "Convert every FILE into a new folder \"Converted XXXXXXXX\" inside this one");
    outputOption->excludes(intoOption);
    std::vector<std::string> formatNames;
    for (TableFormat format : allTableFormats) {
        formatNames.emplace_back(rawValue(format));
    }
    convertCommand->add_option("--to", convert.format, "The format: " + formatChoicesText())
        ->transform(CLI::IsMember(formatNames, CLI::ignore_case));
    convertCommand->add_option(
        "--report", convert.report,
        "Also write what an SPSS, Stata or SAS transport file could not hold as the source has "
        "it (renamed "
        "variables, cut labels, converted dates…) to this file, as JSON");
    convertCommand
        ->add_option("--xpt-version", convert.transport.version,
                     "A SAS transport file's version: 8 (the default; names of 32 characters, "
                     "long labels and texts) or 5 (names of 8 capitals, labels of 40 bytes, "
                     "texts of 200), which older readers and regulators ask for")
        ->check(CLI::IsMember({5, 8}));
    convertCommand->add_option("--dataset", convert.transport.dataset,
                               "The name of a SAS transport file's data set (default: made from "
                               "the output file's name)");
    convertCommand->add_flag("--truncate", convert.transport.cutLongTexts,
                             "Cut texts longer than a SAS transport file keeps (200 bytes in "
                             "version 5) and count them, instead of refusing to write");
    convertCommand
        ->add_option("--compression", convert.compression,
                     "How a Parquet file's pages are compressed: zstd (the default), snappy or "
                     "none")
        ->check(CLI::IsMember({"zstd", "snappy", "none"}));
    convertCommand
        ->add_option("--user-missing", convert.userMissing,
                     "plain (the default): a Stata or SAS transport file gets SPSS's user-missing "
                     "codes (-9) as plain values; extended: as its tagged missing values (.a, "
                     ".b, … in the codes' order), their value labels with them, each told")
        ->check(CLI::IsMember({"plain", "extended"}));
    convertCommand->add_flag("--missing-codes", convert.missingCodeColumns,
                             "After the variables, a text column <name>_missing for each Parquet "
                             "column that can hold missing codes, with each null's code (-9, .a); "
                             "their counts are in the file's metadata either way");
    convertCommand
        ->add_option("--variables", convert.showing.variables,
                     "Write only these variables, in this order (a,b,c)")
        ->delimiter(',');

    auto* headCommand = app.add_subcommand("head", "Print the first rows as a readable table.");
    headCommand->add_option("FILE", head.file, dataFile)->required();
    headCommand->add_option("-n,--rows", head.rowLimit, "How many rows (default 10)");
    headCommand->add_flag("--formats", head.formats,
                          "Show numbers as their display formats write them (COMMA10.2: "
                          "1,234.57; DOLLAR12.2: $27,345.48; %9.2fc; PERCENT8.1) instead of "
                          "every digit");
    headCommand
        ->add_option("--variables", head.showing.variables,
                     "Show only these variables, in this order (a,b,c)")
        ->delimiter(',');

    auto* freqCommand = app.add_subcommand(
        "freq", "Print the frequency table of each variable: count, percent, valid percent and "
                "cumulative percent of every value, missing values last.");
    freqCommand->add_option("FILE", freq.file, dataFile)->required();
    freqCommand
        ->add_option("VARIABLE", freq.variables,
                     "The variables to count, or a multiple-response set ($name) for its table")
        ->required();
    freqCommand->add_flag("--json", freq.json, "Print a JSON array instead of tables");

    for (auto [command, showing] :
         {std::pair{convertCommand, &convert.showing}, std::pair{headCommand, &head.showing}}) {
        command->add_flag("--labels", showing->labels,
                          "Show value labels instead of the values they label");
        command
            ->add_option("--dates", showing->dates,
                         command == headCommand
                             ? "numbers: show date and time variables as the numbers the file "
                               "holds, not as ISO 8601 (2024-03-15 13:45:00) as head does"
                             : "iso: write date and time variables as ISO 8601 (2024-03-15 "
                               "13:45:00), not as the numbers the file holds")
            ->check(CLI::IsMember({"iso", "numbers"}));
    }
    for (auto [command, rows] :
         {std::pair{statsCommand, &stats.rows}, std::pair{convertCommand, &convert.rows},
          std::pair{headCommand, &head.rows}, std::pair{freqCommand, &freq.rows}}) {
        command->add_option("--where", rows->condition,
                            "Only the rows that meet this condition, e.g. 'age >= 60 and region "
                            "== \"North\"' (= != < <= > >=, and or not, missing(x), "
                            "inrange(x, lo, hi), inlist(x, a, b), contains(x, \"text\"), "
                            "startswith(x, \"text\"), date(\"2026-05-01\")); a missing value "
                            "meets no comparison");
        command->add_option("--sort", rows->sort,
                            "Rows in the order of these variables (a,-b: a leading - for "
                            "descending); missing values last");
    }
    for (auto [command, weight] :
         {std::pair{statsCommand, &stats.weight}, std::pair{freqCommand, &freq.weight}}) {
        command->add_option("--weight", *weight,
                            "Weight each row by this number variable, or none; the default is "
                            "the file's own weight variable (SPSS's WEIGHT BY). Rows whose "
                            "weight is missing, zero or negative are left out");
    }
    for (auto [command, reading] :
         {std::pair{describeCommand, &describe.reading}, std::pair{statsCommand, &stats.reading},
          std::pair{convertCommand, &convert.reading}, std::pair{headCommand, &head.reading},
          std::pair{freqCommand, &freq.reading}}) {
        command->add_option("--encoding", reading->encoding,
                            "Read the file's texts in this encoding (windows-1252, latin1, "
                            "GBK, Shift_JIS…) instead of the one it declares");
        command->add_option("--catalog", reading->catalog,
                            "Take a SAS file's value labels from this format catalog (.sas7bcat) "
                            "instead of the one beside it");
        command->add_flag("--partial", reading->partial,
                          "Open a file that is cut short or damaged for the rows before its end, "
                          "instead of refusing it (the table then says where it ends)");
        command->add_flag("--verbose", reading->verbose,
                          "Also print what the reader program itself says on its standard error "
                          "(for diagnosing a file it fails on)");
    }

    const std::vector<std::string_view> commandNames = {"describe", "stats", "head", "freq",
                                                        "convert"};
    if (auto suggestion = cli::unknownCommandSuggestion(argc, argv, commandNames)) {
        cli::printError(*suggestion + "\nRun lumetra-cli --help for every command.\n");
        return 2;
    }
    try {
        app.parse(argc, argv);
        if (convertCommand->parsed() && outputOption->count() == 0 && intoOption->count() == 0) {
            throw CLI::RequiredError("Either -o OUTPUT or --into FOLDER");
        }
    } catch (const CLI::ParseError& error) {
        const auto useOf = [&](std::string_view command, const std::string& name) {
            const CLI::Option* option =
                app.get_subcommand(std::string(command))->get_option_no_throw(name);
            if (option == nullptr) {
                return cli::OptionUse::unknown;
            }
            return option->get_expected_min() > 0 ? cli::OptionUse::takesValue
                                                  : cli::OptionUse::flag;
        };
        auto sentence = error.get_exit_code() == 0
                            ? std::nullopt
                            : cli::unknownOptionSentence(argc, argv, commandNames, useOf);
        if (!sentence) {
            sentence = cli::usageSentence(error.what(), argc, argv, commandNames);
        }
        if (sentence) {
            cli::printError(*sentence + "\nRun lumetra-cli --help for every command.\n");
            return 2;
        }
        // CLI11 gives 0 for --help and --version; every usage error is status 2.
        return finishStandardOutput(app.exit(error) == 0 ? 0 : 2);
    }

    cli::FailureSubject subject;
    cli::CommandContext context{subject, signals.token()};
    int status = 0;
    // A conversion that was killed left its staging folder, hundreds of megabytes for a big
    // workbook; whatever the next command is, it cleans up for it.
    removeOrphanedStagingDirectories(orvo::temporaryDirectory());
    try {
        if (describeCommand->parsed()) {
            status = cli::runDescribe(describe, context);
        } else if (statsCommand->parsed()) {
            status = cli::runStats(stats, context);
        } else if (headCommand->parsed()) {
            status = cli::runHead(head, context);
        } else if (freqCommand->parsed()) {
            status = cli::runFreq(freq, context);
        } else {
            convert.toFolder = intoOption->count() > 0;
            status = cli::runConvert(convert, context);
        }
    } catch (const cli::UsageError& error) {
        cli::printError(std::string(error.what()) +
                        "\nRun lumetra-cli --help for every command.\n");
        return 2;
    } catch (const std::exception& error) {
        std::fflush(stdout);
        if (signals.signal() != 0) {
            return signals.exitStatus(); // what the signal broke is no failure of its own
        }
        if (const auto* system = dynamic_cast<const std::system_error*>(&error);
            system != nullptr && system->code() == std::errc::broken_pipe) {
            return 128 + SIGPIPE; // as the pipe's end would have had it, and without a word
        }
        std::string sentence = subject.path.empty()
                                   ? std::string(error.what())
                                   : fileFailureSentence(subject.path, error, subject.whatFailed);
        sentence += damagedFileHint(error, "--partial");
        cli::printError(sentence + "\n");
        return 1;
    }
    if (signals.signal() != 0) {
        return signals.exitStatus();
    }
    return finishStandardOutput(status);
}
