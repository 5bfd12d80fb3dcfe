/*
 * Writes one table to a file, a pipe or the terminal, or many tables into a folder, in a format
 * taken from --to or the output's name. The parser fills one ConvertOptions, its callback sets
 * toFolder, and runConvert picks convertOne or convertMany by it. Both settle the format and
 * refuse options that do not suit it before a source is opened. convertOne then goes through
 * writeConverted, which resolves rows and view against the open table, while convertMany leaves
 * the tables to convertBatch. The context's subject is moved along with the work so that a failure
 * names the right file.
 */
#include "cli/ConvertCommand.h"

#include "LumetraCore/export/BatchConversion.h"
#include "LumetraCore/export/ExportDestination.h"
#include "LumetraCore/export/ExportFormatModule.h"
#include "LumetraCore/export/TableExport.h"
#include "LumetraCore/model/SourceFormat.h"
#include "LumetraCore/model/TargetRules.h"
#include "LumetraCore/parquet/PageCompression.h"
#include "OrvoKit/SystemError.h"
#include "OrvoKit/Utf8.h"
#include "cli/CommandOptions.h"
#include "cli/ProgressLine.h"
#include "cli/TerminalOutput.h"
#include "cli/UsageError.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <fmt/format.h>
#include <unistd.h>

namespace lumetra::cli {

// Looks at both sources of the format before choosing, so that a contradiction between them is
// told rather than settled silently. An output without an extension, such as "-" or an empty path,
// rests on --to alone.
TableFormat outputFormat(const std::filesystem::path& output,
                         const std::optional<std::string>& requested) {
    // extension() keeps the dot: SURVEY.CSV gives ".CSV", lowered to ".csv", and substr(1) below
    // looks up "csv".
    std::string extension = output.extension().string();
    // The lambda takes unsigned char because tolower is undefined for negative values, which the
    // bytes of a UTF-8 name can be as plain char.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Stays empty when there is no extension or it names no format; --to then meets no
    // contradiction.
    std::optional<TableFormat> named;
    if (!extension.empty()) {
        named = tableFormatFromRawValue(extension.substr(1));
    }
    if (requested) {
        const auto format = tableFormatFromRawValue(*requested);
        if (!format) {
            throw UsageError("Unknown format \u201C" + *requested + "\u201D; choose " +
                             formatChoicesText() + ".");
        }
        // A file whose name says another format would be opened as that one, and fail.
        if (named.has_value() && named.value() != format.value()) {
            throw UsageError("The name " + orvo::quotedFileName(output) + " says " +
                             std::string(displayName(*named)) + ", but --to asks for " +
                             std::string(displayName(*format)) +
                             "; name the file for the format it holds.");
        }
        return *format;
    }
    if (named) {
        return *named;
    }
    throw UsageError("Cannot tell the format of " + orvo::quotedFileName(output) +
                     " from its name; add --to " + formatChoicesText() + ".");
}

namespace {

// Value labels and dates travel inside an SPSS, Stata or SAS transport file as its own; showing
// them instead of the values would lose the values.
void refuseShownValues(const ShowingOptions& showing, TableFormat format) {
    if (isStatisticalFile(format) && (showing.labels || showing.dates == "iso")) {
        throw UsageError("An SPSS, Stata or SAS file keeps its values and dates as its own; "
                         "--labels and --dates are for text formats and workbooks.");
    }
}

// The options a format of its own takes, each kind with its flags as the help names them.
struct OwnOptionFlags {
    OwnOptions kind;
    // The whole sentence thrown when flags of this kind are given for another format.
    std::string_view refusal;
};
// One row for each kind that has flags. A new kind needs a row here, a case in givesOptions and
// one in exportOptionsOf; without the row its flags would pass unnoticed for other formats.
constexpr std::array<OwnOptionFlags, 2> ownOptionFlags = {{
    {OwnOptions::transport, "--xpt-version, --dataset and --truncate are for SAS transport files "
                            "(.xpt)."},
    {OwnOptions::parquet, "--compression and --missing-codes are for Parquet files (.parquet)."},
}};

// Which kinds of options of its own the command line gave.
bool givesOptions(const ConvertOptions& options, OwnOptions kind) {
    switch (kind) {
    case OwnOptions::transport:
        // xptVersion is optional, so --xpt-version 8 counts as given although 8 is the default.
        // --dataset and --truncate write straight into transport and are noticed only by its
        // differing from a fresh TransportOptions.
        return options.xptVersion || options.transport != TransportOptions{};
    case OwnOptions::parquet:
        return options.compression || options.missingCodeColumns;
    case OwnOptions::none:
        break;
    }
    return false;
}

// A format's own options are for that format only, where a script that gives them means them;
// likewise the choice of user-missing codes, for the targets that keep tagged missing values.
void refuseOptionsOfOtherFormats(const ConvertOptions& options, TableFormat format) {
    // The format's own kind is skipped and the others must be unused: for a target whose kind is
    // parquet, --compression passes but --dataset throws the transport refusal.
    for (const OwnOptionFlags& flags : ownOptionFlags) {
        if (flags.kind != exportFormatModule(format).ownOptions &&
            givesOptions(options, flags.kind)) {
            throw UsageError(std::string(flags.refusal));
        }
    }
    const std::optional<StatisticalFormat> statistical = statisticalFormatOf(format);
    // Only "extended" is tested, so "plain" passes for every format. A format that is not
    // statistical has no target rules, hence the test of the optional before it is dereferenced.
    if (options.userMissing == "extended" &&
        !(statistical && targetRules(*statistical).keepsTags)) {
        throw UsageError("--user-missing extended is for Stata and SAS transport files (.dta, "
                         ".xpt), whose tagged missing values can stand for user-missing codes.");
    }
}

// Everything but the view, which is each table's.
ExportOptions exportOptionsOf(const ConvertOptions& options, TableFormat format) {
    ExportOptions exportOptions;
    // An empty optional equals no string, so leaving --user-missing out means the same as plain.
    exportOptions.tagUserMissing = options.userMissing == "extended";
    switch (exportFormatModule(format).ownOptions) {
    case OwnOptions::transport:
        // This assignment comes first because it makes TransportOptions the alternative held by
        // target; std::get below throws if another one is held.
        exportOptions.target = options.transport;
        if (options.xptVersion) {
            std::get<TransportOptions>(exportOptions.target).version = *options.xptVersion;
        }
        break;
    case OwnOptions::parquet: {
        ParquetOptions parquet;
        if (options.compression) {
            // The result is dereferenced as it is, so compressionNamed must know each name that
            // addTargetOptions lets through for --compression.
            parquet.compression = *parquet::compressionNamed(*options.compression);
        }
        parquet.missingCodeColumns = options.missingCodeColumns;
        exportOptions.target = parquet;
        break;
    }
    case OwnOptions::none:
        break;
    }
    return exportOptions;
}

// What the target could not hold as the source has it: on standard error, and as JSON in
// --report FILE (written even when nothing changed, so a script can rely on it).
void tellConversionReport(const ConvertOptions& options, TableFormat format,
                          const ConversionReport& report) {
    // The text goes out for any format, while the JSON is written for statistical targets and
    // Parquet. The caller makes the report file the failure subject beforehand.
    printError(conversionReportText(report));
    if (!options.report.empty() && (isStatisticalFile(format) || format == TableFormat::parquet)) {
        writeWholeFile(options.report, conversionReportJson(report, rawValue(format)));
    }
}

// A text format shown on a terminal is words for a person, whose texts come from the file: written
// to a working copy first, then shown as every other word is, its control characters escaped
// (JSON with its own escapes), so that a label cannot drive the terminal. Into a pipe or a file
// the bytes go as they are.
ConversionReport showOnTerminal(const DataTable& table, TableFormat format,
                                const ProgressObserver& progress, std::stop_token stop,
                                const ExportOptions& options) {
    // Holds what came after the last newline until its line is complete. Given the chunks
    // "a,b\n1," and "2\n", the first shows "a,b\n" and keeps "1,", and the second shows "1,2\n"
    // and leaves nothing.
    std::string pending;
    const auto show = [format](std::string_view text) {
        format == TableFormat::json ? printJson(text) : printOut(text);
    };
    ConversionReport report = TableExport::writeAsText(
        table, format,
        [&](std::string_view bytes) {
            pending.append(bytes);
            // Whole lines only, so that no character is cut in two.
            const std::size_t end = pending.rfind('\n');
            if (end != std::string::npos) {
                show(std::string_view(pending).substr(0, end + 1));
                pending.erase(0, end + 1);
            }
        },
        progress, std::move(stop), options);
    // A last line without a newline is still waiting here; after a final newline this is empty.
    show(pending);
    return report;
}

} // namespace

// Needs nothing but the options and the kind of standard output, so callers can run it before
// opening a table. Its result is the format to hand to writeConverted.
TableFormat checkedOutputFormat(const ConvertOptions& options) {
    const bool toStandardOutput = options.output == "-";
    // Asked before outputFormat, whose own sentence would speak of a file name that "-" does not
    // have.
    if (toStandardOutput && !options.format) {
        throw UsageError("Writing to standard output (-o -) needs --to " + formatChoicesText() +
                         ".");
    }
    TableFormat format = outputFormat(options.output, options.format);
    const bool toTerminal = toStandardOutput && ::isatty(STDOUT_FILENO) == 1;
    // Only a terminal is refused a binary format; into a pipe or a redirected file isatty is not 1
    // and the bytes may go.
    if (toTerminal && !exportFormatModule(format).text) {
        throw UsageError(std::string(displayName(format)) +
                         " is not text for a terminal; redirect standard output to a file.");
    }
    refuseShownValues(options.showing, format);
    refuseOptionsOfOtherFormats(options, format);
    return format;
}

ConversionReport writeConverted(const DataTable& table, TableFormat format,
                                const ConvertOptions& options, CommandContext& context,
                                std::int64_t* rowsWritten) {
    const bool toStandardOutput = options.output == "-";
    const bool toTerminal = toStandardOutput && ::isatty(STDOUT_FILENO) == 1;
    const ViewChoice choice = options.showing.viewChoice(options.rows);
    ExportOptions exportOptions = exportOptionsOf(options, format);
    // Rows are chosen with the same presentation the view uses, so viewChoice has to come first.
    exportOptions.rows = chosenRows(table, options.rows, choice.presentation, context);
    // Without a choice of rows the pointer-like rows is empty and the whole table counts; a choice
    // that matches nothing holds zero rows and tells 0. For a table of 100 rows these are 100 and
    // 0.
    if (rowsWritten != nullptr) {
        *rowsWritten = exportOptions.rows ? static_cast<std::int64_t>(exportOptions.rows->size())
                                          : table.rowCount();
    }
    // A variable the file lacks is a mistake in the question, not a failure to write.
    context.subject.path.clear();
    exportOptions.view = resolveView(table, choice);
    ProgressLine progress;
    // Set only once rows and view are resolved, so that a mistake in those is not told as a failed
    // write.
    context.subject = {options.output, "Cannot write"};
    if (toStandardOutput) {
        context.subject.path.clear(); // its sentences say "standard output" themselves
    }
    // A file name may hold control characters, which must not reach the terminal through the
    // progress line.
    const std::string name = orvo::printableText(options.output.filename().string());
    auto showRows = [&](const Progress& step) {
        if (progress.due()) {
            progress.show(
                fmt::format("Writing {}\u2026 {} of {} rows", name, step.done, step.total));
        }
    };
    ConversionReport report;
    if (toTerminal) {
        report = showOnTerminal(table, format, showRows, context.stop, exportOptions);
    } else if (toStandardOutput) {
        // writeToStream is given the bare descriptor, past stdio's buffer. Text still buffered in
        // stdout has to leave first, or it would come out after the table.
        std::fflush(stdout);
        report = TableExport::writeToStream(table, format, STDOUT_FILENO, showRows, context.stop,
                                            exportOptions);
    } else {
        report = TableExport::write(table, format, options.output, showRows, context.stop,
                                    exportOptions);
    }
    // Cleared before returning, so that the caller's report starts on a clean line.
    progress.clear();
    return report;
}

namespace {

// The steps depend on their order: the format is checked before the source is opened, and the
// report is told only after the table is written.
int convertOne(const ConvertOptions& options, CommandContext& context) {
    if (options.sources.size() != 1) {
        throw UsageError("Give exactly one FILE with -o, or convert several with --into FOLDER.");
    }
    const TableFormat format = checkedOutputFormat(options);
    // Some variables of a file: only theirs, and those the rows are chosen by, are read.
    auto table =
        openTable(options.sources.front(), options.reading, context,
                  shownAndChosenColumns(options.showing.variables, options.rows), options.rows);
    const ConversionReport report = writeConverted(*table, format, options, context);
    // The table is written by now; the report file is what can still fail, so it becomes the
    // subject.
    context.subject = {options.report, "Cannot write"};
    tellConversionReport(options, format, report);
    return 0;
}

// Rows and view are not resolved here, as writeConverted does for one table, because each source
// has variables of its own; convertBatch gets the choice itself.
int convertMany(const ConvertOptions& options, CommandContext& context) {
    if (!options.format) {
        throw UsageError("Converting into a folder needs --to " + formatChoicesText() + ".");
    }
    if (!options.report.empty()) {
        throw UsageError("--report is for one file (-o); a batch tells its changes on "
                         "standard error, file by file.");
    }
    // The empty path has no extension, so this only looks up --to and cannot find a contradiction.
    TableFormat format = outputFormat({}, options.format);
    refuseShownValues(options.showing, format);
    refuseOptionsOfOtherFormats(options, format);
    ProgressLine progress;
    std::filesystem::path folder = convertBatch(
        options.sources, options.into, format,
        [&](const Progress& step) {
            // done counts finished files, so the one in work is done + 1: with three files, done 0
            // shows "Converting 1 of 3". At done 3 no file is left, and without this test the line
            // would say 4 of 3.
            if (step.done < step.total) {
                progress.show(fmt::format("Converting {} of {}: {}", step.done + 1, step.total,
                                          orvo::printableText(step.file.filename().string())));
            }
        },
        context.stop, options.reading.readerOptions(), exportOptionsOf(options, format),
        [&](const std::string& warning) {
            // The progress line is taken away first, or the warning would be printed onto its end.
            progress.clear();
            printError("Warning: " + warning + "\n");
        },
        options.showing.viewChoice(options.rows));
    progress.clear();
    printOut(batchSuccessMessage(options.sources.size(), format) + "\n" +
             orvo::printableText(folder.string()) + "\n");
    return 0;
}

} // namespace

int runConvert(const ConvertOptions& options, CommandContext& context) {
    return options.toFolder ? convertMany(options, context) : convertOne(options, context);
}

void addTargetOptions(CLI::App& command, ConvertOptions& options) {
    // Built from allTableFormats, so a format added there is accepted by --to without a change
    // here.
    std::vector<std::string> formatNames;
    for (TableFormat format : allTableFormats) {
        formatNames.emplace_back(rawValue(format));
    }
    // transform rather than check: it replaces the word by the listed spelling, so --to CSV is
    // stored as csv. outputFormat lowers only the extension and looks up the --to word as it
    // stands.
    command.add_option("--to", options.format, "The format: " + formatChoicesText())
        ->transform(CLI::IsMember(formatNames, CLI::ignore_case));
    command.add_option("--report", options.report,
                       "Also write what an SPSS, Stata or SAS transport file could not hold as "
                       "the source has it (renamed variables, cut labels, converted dates…) to "
                       "this file, as JSON");
    // No default is filled in here, so that an absent option stays an empty optional, which
    // givesOptions relies on.
    command
        .add_option("--xpt-version", options.xptVersion,
                    "A SAS transport file's version: 8 (the default; names of 32 characters, "
                    "long labels and texts) or 5 (names of 8 capitals, labels of 40 bytes, "
                    "texts of 200), which older readers and regulators ask for")
        ->check(CLI::IsMember({5, 8}));
    command.add_option("--dataset", options.transport.dataset,
                       "The name of a SAS transport file's data set (default: made from the "
                       "output file's name)");
    command.add_flag("--truncate", options.transport.cutLongTexts,
                     "Cut texts longer than a SAS transport file keeps (200 bytes in version 5) "
                     "and count them, instead of refusing to write");
    command
        .add_option("--compression", options.compression,
                    "How a Parquet file's pages are compressed: zstd (the default), snappy or "
                    "none")
        ->check(CLI::IsMember({"zstd", "snappy", "none"}));
    command
        .add_option("--user-missing", options.userMissing,
                    "plain (the default): a Stata or SAS transport file gets SPSS's user-missing "
                    "codes (-9) as plain values; extended: as its tagged missing values (.a, "
                    ".b, … in the codes' order), their value labels with them, each told")
        ->check(CLI::IsMember({"plain", "extended"}));
    command.add_flag("--missing-codes", options.missingCodeColumns,
                     "After the variables, a text column <name>_missing for each Parquet column "
                     "that can hold missing codes, with each null's code (-9, .a); their counts "
                     "are in the file's metadata either way");
    addShowingOptions(command, options.showing, false);
    addRowOptions(command, options.rows);
    addReadingOptions(command, options.reading);
}

CLI::App* addConvertCommand(CLI::App& app, ConvertOptions& options) {
    auto* command = app.add_subcommand(
        "convert", "Convert one file (-o OUTPUT) or many (--into FOLDER) to " + formatNamesText() +
                       "; a package's file and Parquet keep the whole dictionary.\n"
                       "  lumetra-cli convert survey.sav -o survey.csv\n"
                       "  lumetra-cli convert survey.sav -o survey.dta --report changes.json\n"
                       "  lumetra-cli convert survey.sav -o survey.parquet --labels\n"
                       "  lumetra-cli convert survey.sav -o SURVEY.xpt --xpt-version 5 --truncate\n"
                       "  lumetra-cli convert survey.sav -o - --to csv | head\n"
                       "  lumetra-cli convert --to json a.sav b.dta --into exports/");
    // Takes any number of files; convertOne narrows that to exactly one when -o is used.
    command
        ->add_option("FILE", options.sources,
                     "Source files (" + dataFileExtensions(", ", ", ") + ")")
        ->required();
    auto* output = command->add_option(
        "-o,--output", options.output,
        "The output file; its extension names the format. - is standard output");
    auto* into = command->add_option(
        "--into", options.into,
        "Convert every FILE into a new folder \"Converted XXXXXXXX\" inside this one");
    // The parser refuses both together; that neither was given is caught in the callback below.
    output->excludes(into);
    addTargetOptions(*command, options);
    // Runs once the command is parsed, when the counts are known. It holds options by reference,
    // so the struct must live until parsing is over.
    command->callback([output, into, &options] {
        if (output->count() == 0 && into->count() == 0) {
            // Thrown as CLI11's own error, so it takes the same path as any other missing
            // argument.
            throw CLI::RequiredError("Either -o OUTPUT or --into FOLDER");
        }
        options.toFolder = into->count() > 0;
    });
    return command;
}

} // namespace lumetra::cli
