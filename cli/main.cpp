// lumetra-cli: look into SPSS and Stata files and convert them from the command line.
#include "LumetraCore/export/BatchConversion.h"
#include "LumetraCore/export/ExportDestination.h"
#include "LumetraCore/export/StagingDirectory.h"
#include "LumetraCore/export/TableExport.h"
#include "LumetraCore/model/FailureSentence.h"
#include "LumetraCore/model/OperationCancelled.h"
#include "LumetraCore/table/DataTable.h"
#include "OrvoKit/AtomicFile.h"
#include "OrvoKit/FileHandle.h"
#include "OrvoKit/SystemError.h"
#include "OrvoKit/TemporaryDirectory.h"
#include "OrvoKit/Utf8.h"
#include "cli/CommandSuggestion.h"
#include "cli/ConvertCommand.h"
#include "cli/DescribeCommand.h"
#include "cli/FreqCommand.h"
#include "cli/HeadCommand.h"
#include "cli/ProgressLine.h"
#include "cli/SignalStop.h"
#include "cli/StatsCommand.h"
#include "cli/UsageError.h"

#include <CLI/CLI.hpp>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fmt/format.h>
#include <system_error>
#include <unistd.h>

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
    fs::path report;
    std::optional<std::string> format;
    // Reading and showing
    std::string encoding;
    fs::path catalog;
    bool verbose = false;
    bool labels = false;
    std::optional<std::string> dates;
    std::vector<std::string> chosenVariables;
    std::int64_t rowLimit = 10;

    ExportOptions exportOptions() const {
        return {{.valueLabels = labels, .isoDates = dates.has_value()}, chosenVariables};
    }
    ReaderProcessOptions readerOptions() const {
        ReaderProcessOptions reader;
        reader.encoding = encoding;
        reader.showDiagnostics = verbose;
        reader.catalog = catalog;
        return reader;
    }
};

// The file a failure concerns and what was being done to it, so its sentence can name both.
struct CurrentFile {
    fs::path path;
    std::string whatFailed = "Cannot read";
};

// What every command needs besides its options.
struct Context {
    CurrentFile& current;
    std::stop_token stop;
};

void print(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
}

std::shared_ptr<const DataTable> openWithProgress(const fs::path& file, cli::ProgressLine& progress,
                                                  std::stop_token stop,
                                                  const ReaderProcessOptions& reader) {
    if (!progress.isShown()) {
        return DataTable::open(file, {}, stop, reader);
    }
    const std::string name = orvo::printableText(file.filename().string());
    auto table = DataTable::open(
        file,
        [&](const Progress& step) {
            if (progress.due()) {
                progress.show(fmt::format("Reading {}\u2026 {:.0f}%", name, step.fraction * 100));
            }
        },
        stop, reader);
    progress.clear();
    return table;
}

// A file's texts that were no text in its encoding are worth a word: the encoding is likely wrong.
void noteReplacedBytes(const DataTable& table) {
    const std::uint64_t replaced = table.textDecoding().replacedBytes;
    if (replaced > 0) {
        std::fprintf(stderr,
                     "Note: %llu byte%s of %s could not be read as text and show as \uFFFD; "
                     "try --encoding.\n",
                     static_cast<unsigned long long>(replaced), replaced == 1 ? "" : "s",
                     orvo::quotedFileName(table.source()).c_str());
    }
}

// A SAS table shown without the labels of a catalog that could not be used.
void noteCatalogWarning(const DataTable& table) {
    if (!table.labelCatalog().warning.empty()) {
        std::fprintf(stderr, "Warning: %s\n", table.labelCatalog().warning.c_str());
    }
}

std::shared_ptr<const DataTable> openTable(const Options& options, const fs::path& file,
                                           Context& context) {
    context.current.path = file;
    cli::ProgressLine progress;
    auto table = openWithProgress(file, progress, context.stop, options.readerOptions());
    noteReplacedBytes(*table);
    noteCatalogWarning(*table);
    return table;
}

int describe(const Options& options, Context& context) {
    auto table = openTable(options, options.file, context);
    print(options.json ? cli::describeJson(*table) : cli::describeText(*table));
    return 0;
}

int stats(const Options& options, Context& context) {
    auto table = openTable(options, options.file, context);
    context.current.path.clear(); // what fails from here on names its own subject
    auto columns = cli::statisticsColumns(*table, options.variables);
    auto summaries = table->summaries(columns, context.stop);
    print(options.json ? cli::statisticsJson(*table, columns, summaries)
                       : cli::statisticsText(*table, columns, summaries));
    return 0;
}

int head(const Options& options, Context& context) {
    if (options.rowLimit < 0) {
        throw cli::UsageError("-n needs a count of rows, 0 or more.");
    }
    auto table = openTable(options, options.file, context);
    context.current.path.clear();
    print(cli::headText(*table, options.rowLimit, options.exportOptions()));
    return 0;
}

int freq(const Options& options, Context& context) {
    auto table = openTable(options, options.file, context);
    context.current.path.clear();
    auto columns = cli::frequencyColumns(*table, options.variables);
    auto statistics = table->statistics(columns, context.stop);
    print(options.json ? cli::frequenciesJson(*table, columns, statistics)
                       : cli::frequenciesText(*table, columns, statistics));
    return 0;
}

// Value labels and dates travel inside an SPSS or Stata file as its own; showing them instead
// of the values would lose the values.
void refuseShownValues(const Options& options, TableFormat format) {
    if (isStatisticalFile(format) && (options.labels || options.dates)) {
        throw cli::UsageError("An SPSS or Stata file keeps value labels and dates as its own; "
                              "--labels and --dates are for text formats and workbooks.");
    }
}

// What the target could not hold as the source has it: on standard error, and as JSON in
// --report FILE (written even when nothing changed, so a script can rely on it).
void tellConversionReport(const Options& options, TableFormat format,
                          const ConversionReport& report, const std::string& prefix = {}) {
    std::string text = conversionReportText(report);
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\n', start);
        std::fprintf(stderr, "%s%s\n", prefix.c_str(),
                     orvo::printableText(text.substr(start, end - start)).c_str());
        start = end + 1;
    }
    if (!options.report.empty() && isStatisticalFile(format)) {
        const std::string json =
            conversionReportJson(report, format == TableFormat::dta    ? StatisticalFormat::dta
                                         : format == TableFormat::zsav ? StatisticalFormat::zsav
                                                                       : StatisticalFormat::sav);
        // Staged and moved into place like every export, so a failure leaves no half report.
        const fs::path target = resolveExportDestination(options.report, std::nullopt);
        StagingDirectory staging(orvo::temporaryDirectory());
        const fs::path scratch = staging.path() / "report.json";
        {
            orvo::FileHandle file(
                ::open(scratch.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
            if (!file.isOpen() ||
                orvo::writeAllTo(file.descriptor(), std::as_bytes(std::span(json))) != 0) {
                orvo::throwSystemError("Cannot write " + orvo::quotedFileName(options.report));
            }
        }
        orvo::moveFileAtomically(scratch, target);
    }
}

int convertOne(const Options& options, Context& context) {
    if (options.sources.size() != 1) {
        throw cli::UsageError(
            "Give exactly one FILE with -o, or convert several with --into FOLDER.");
    }
    const fs::path& source = options.sources.front();
    const bool toStandardOutput = options.output == "-";
    if (toStandardOutput && !options.format) {
        throw cli::UsageError(
            "Writing to standard output (-o -) needs --to csv, tsv, json, xlsx, sav, zsav or dta.");
    }
    TableFormat format = cli::outputFormat(options.output, options.format);
    if (toStandardOutput && (format == TableFormat::xlsx || isStatisticalFile(format)) &&
        ::isatty(STDOUT_FILENO) == 1) {
        throw cli::UsageError(
            "A workbook or an SPSS or Stata file is no text for a terminal; redirect standard "
            "output to a file.");
    }
    refuseShownValues(options, format);
    auto table = openTable(options, source, context);
    cli::ProgressLine progress;
    context.current = {options.output, "Cannot write"};
    const std::string name = orvo::printableText(options.output.filename().string());
    auto showRows = [&](const Progress& step) {
        if (progress.due()) {
            progress.show(
                fmt::format("Writing {}\u2026 {} of {} rows", name, step.done, step.total));
        }
    };
    ConversionReport report;
    if (toStandardOutput) {
        context.current.path.clear(); // its sentences say "standard output" themselves
        std::fflush(stdout);
        report = TableExport::writeToStream(*table, format, STDOUT_FILENO, showRows, context.stop,
                                            options.exportOptions());
    } else {
        report = TableExport::write(*table, format, options.output, showRows, context.stop,
                                    options.exportOptions());
    }
    progress.clear();
    context.current = {options.report, "Cannot write"};
    tellConversionReport(options, format, report);
    return 0;
}

int convertMany(const Options& options, Context& context) {
    if (!options.format) {
        throw cli::UsageError(
            "Converting into a folder needs --to csv, tsv, json, xlsx, sav, zsav or dta.");
    }
    if (!options.report.empty()) {
        throw cli::UsageError("--report is for one file (-o); a batch tells its changes on "
                              "standard error, file by file.");
    }
    TableFormat format = cli::outputFormat({}, options.format);
    refuseShownValues(options, format);
    cli::ProgressLine progress;
    fs::path folder = convertBatch(
        options.sources, options.into, format,
        [&](const Progress& step) {
            if (step.done < step.total) {
                progress.show(fmt::format("Converting {} of {}: {}", step.done + 1, step.total,
                                          orvo::printableText(step.file.filename().string())));
            }
        },
        context.stop, options.readerOptions(), options.exportOptions(),
        [&](const std::string& warning) {
            progress.clear();
            std::fprintf(stderr, "Warning: %s\n", warning.c_str());
        });
    progress.clear();
    print(batchSuccessMessage(options.sources.size(), format) + "\n" +
          orvo::printableText(folder.string()) + "\n");
    return 0;
}

// Everything printed must have reached standard output: a full disk or a closed pipe there is a
// failure like any other, not a success with nothing to show for it.
int finishStandardOutput(int status) {
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        if (errno == EPIPE) {
            return 128 + SIGPIPE; // its reader went away (… | head): as a pipe's end has it
        }
        std::fprintf(stderr, "Cannot write to standard output: %s.\n", std::strerror(errno));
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

    CLI::App app{"Look into SPSS (.sav, .zsav, .por), Stata (.dta) and SAS (.sas7bdat, .xpt) files "
                 "and convert them.",
                 "lumetra-cli"};
    app.set_version_flag("--version", cli::versionText());
    app.require_subcommand(1);
    Options options;

    auto* describeCommand = app.add_subcommand(
        "describe",
        "Print a file's dictionary (variables, value labels, missing values) and row count.");
    describeCommand
        ->add_option("FILE", options.file,
                     "The data file (.sav, .zsav, .por, .dta, .sas7bdat or .xpt)")
        ->required();
    describeCommand->add_flag("--json", options.json, "Print one JSON object instead of a table");

    auto* statsCommand =
        app.add_subcommand("stats", "Print N, mean, SD, min, median and max of numeric variables "
                                    "(user-missing values left out).");
    statsCommand
        ->add_option("FILE", options.file,
                     "The data file (.sav, .zsav, .por, .dta, .sas7bdat or .xpt)")
        ->required();
    statsCommand->add_option("VARIABLE", options.variables,
                             "Variables to summarise (default: every numeric one)");
    statsCommand->add_flag("--json", options.json, "Print a JSON array instead of a table");

    auto* convertCommand = app.add_subcommand(
        "convert",
        "Convert one file (-o OUTPUT) or many (--into FOLDER) to CSV, TSV, JSON, XLSX, or an "
        "SPSS (.sav, .zsav) or Stata (.dta) file with its whole dictionary.\n"
        "  lumetra-cli convert survey.sav -o survey.csv\n"
        "  lumetra-cli convert survey.sav -o survey.dta --report changes.json\n"
        "  lumetra-cli convert survey.sav -o - --to csv | head\n"
        "  lumetra-cli convert --to json a.sav b.dta --into exports/");
    convertCommand
        ->add_option("FILE", options.sources,
                     "Source files (.sav, .zsav, .por, .dta, .sas7bdat, .xpt)")
        ->required();
    auto* outputOption = convertCommand->add_option(
        "-o,--output", options.output,
        "The output file; its extension names the format. - is standard output");
    auto* intoOption = convertCommand->add_option(
        "--into", options.into,
        "Convert every FILE into a new folder \"Converted XXXXXXXX\" inside this one");
    outputOption->excludes(intoOption);
    convertCommand
        ->add_option("--to", options.format, "The format: csv, tsv, json, xlsx, sav, zsav or dta")
        ->transform(
            CLI::IsMember({"csv", "tsv", "json", "xlsx", "sav", "zsav", "dta"}, CLI::ignore_case));
    convertCommand->add_option(
        "--report", options.report,
        "Also write what an SPSS or Stata file could not hold as the source has it (renamed "
        "variables, cut labels, converted dates…) to this file, as JSON");
    convertCommand
        ->add_option("--variables", options.chosenVariables,
                     "Write only these variables, in this order (a,b,c)")
        ->delimiter(',');

    auto* headCommand = app.add_subcommand("head", "Print the first rows as a readable table.");
    headCommand
        ->add_option("FILE", options.file,
                     "The data file (.sav, .zsav, .por, .dta, .sas7bdat or .xpt)")
        ->required();
    headCommand->add_option("-n,--rows", options.rowLimit, "How many rows (default 10)");
    headCommand
        ->add_option("--variables", options.chosenVariables,
                     "Show only these variables, in this order (a,b,c)")
        ->delimiter(',');

    auto* freqCommand = app.add_subcommand(
        "freq", "Print the frequency table of each variable: count, percent, valid percent and "
                "cumulative percent of every value, missing values last.");
    freqCommand
        ->add_option("FILE", options.file,
                     "The data file (.sav, .zsav, .por, .dta, .sas7bdat or .xpt)")
        ->required();
    freqCommand->add_option("VARIABLE", options.variables, "The variables to count")->required();
    freqCommand->add_flag("--json", options.json, "Print a JSON array instead of tables");

    for (CLI::App* command : {convertCommand, headCommand}) {
        command->add_flag("--labels", options.labels,
                          "Show value labels instead of the values they label");
        command
            ->add_option("--dates", options.dates,
                         "iso: show date and time variables as ISO 8601 (2024-03-15 13:45:00)")
            ->check(CLI::IsMember({"iso"}));
    }
    for (CLI::App* command :
         {describeCommand, statsCommand, convertCommand, headCommand, freqCommand}) {
        command->add_option("--encoding", options.encoding,
                            "Read the file's texts in this encoding (windows-1252, latin1, "
                            "GBK, Shift_JIS…) instead of the one it declares");
        command->add_option("--catalog", options.catalog,
                            "Take a SAS file's value labels from this format catalog (.sas7bcat) "
                            "instead of the one beside it");
        command->add_flag("--verbose", options.verbose,
                          "Also print what the reader program itself says on its standard error "
                          "(for diagnosing a file it fails on)");
    }

    const std::vector<std::string_view> commandNames = {"describe", "stats", "head", "freq",
                                                        "convert"};
    if (auto suggestion = cli::unknownCommandSuggestion(argc, argv, commandNames)) {
        std::fprintf(stderr, "%s\nRun lumetra-cli --help for every command.\n",
                     suggestion->c_str());
        return 2;
    }
    try {
        app.parse(argc, argv);
        if (convertCommand->parsed() && outputOption->count() == 0 && intoOption->count() == 0) {
            throw CLI::RequiredError("Either -o OUTPUT or --into FOLDER");
        }
    } catch (const CLI::ParseError& error) {
        if (auto sentence = cli::usageSentence(error.what(), argc, argv, commandNames)) {
            std::fprintf(stderr, "%s\nRun lumetra-cli --help for every command.\n",
                         sentence->c_str());
            return 2;
        }
        // CLI11 gives 0 for --help and --version; every usage error is status 2.
        return finishStandardOutput(app.exit(error) == 0 ? 0 : 2);
    }

    CurrentFile current;
    Context context{current, signals.token()};
    int status = 0;
    // A conversion that was killed left its staging folder, hundreds of megabytes for a big
    // workbook; whatever the next command is, it cleans up for it.
    removeOrphanedStagingDirectories(orvo::temporaryDirectory());
    try {
        if (describeCommand->parsed()) {
            status = describe(options, context);
        } else if (statsCommand->parsed()) {
            status = stats(options, context);
        } else if (headCommand->parsed()) {
            status = head(options, context);
        } else if (freqCommand->parsed()) {
            status = freq(options, context);
        } else {
            status = intoOption->count() > 0 ? convertMany(options, context)
                                             : convertOne(options, context);
        }
    } catch (const cli::UsageError& error) {
        std::fprintf(stderr, "%s\nRun lumetra-cli --help for every command.\n", error.what());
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
        std::string sentence = current.path.empty()
                                   ? std::string(error.what())
                                   : fileFailureSentence(current.path, error, current.whatFailed);
        std::fprintf(stderr, "%s\n", sentence.c_str());
        return 1;
    }
    if (signals.signal() != 0) {
        return signals.exitStatus();
    }
    return finishStandardOutput(status);
}
