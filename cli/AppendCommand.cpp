/*
 * Stacks the rows of several files into one output, in two passes: the dictionaries are read and
 * planned first, and rows are read only once the plan carries no refusal. The check, the dry run
 * and the real run share readPlan and differ in what they do with its AppendPlan. The
 * CommandContext travels through every step, its subject naming the file a failure is about; it is
 * set just before work on a known file and its path cleared where the failure names its own.
 * Standard output is kept for the plan or the table, so findings and closing reports go through
 * printError.
 */
#include "cli/AppendCommand.h"

#include "LumetraCore/append/AppendPlanText.h"
#include "LumetraCore/append/StackedTable.h"
#include "LumetraCore/export/ExportDestination.h"
#include "LumetraCore/export/ExportFormatModule.h"
#include "LumetraCore/model/SourceFormat.h"
#include "LumetraCore/model/TargetRules.h"
#include "LumetraCore/model/UnicodeText.h"
#include "LumetraCore/view/View.h"
#include "OrvoKit/OrvoError.h"
#include "OrvoKit/SystemError.h"
#include "OrvoKit/TemporaryDirectory.h"
#include "OrvoKit/Utf8.h"
#include "cli/CommandOptions.h"
#include "cli/ProgressLine.h"
#include "cli/TerminalOutput.h"
#include "cli/UsageError.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

namespace lumetra::cli {

namespace {

// With no format, as under --plan, the files are compared on their own terms. With one,
// optionsForTarget adjusts the options to it, so the same files can give a different plan for
// another output.
AppendOptions planOptions(const AppendCommandOptions& options, std::optional<TableFormat> format) {
    AppendOptions chosen;
    chosen.textWins = options.textWins;
    chosen.sourceVariable = options.sourceVariable;
    return format ? optionsForTarget(chosen, statisticalFormatOf(*format)) : chosen;
}

// Reads dictionaries only, no rows. Callers get the plan even when it refuses the files, so each
// must look at refusal() before going on to stack.
AppendPlan readPlan(const AppendCommandOptions& options, std::optional<TableFormat> format,
                    CommandContext& context) {
    const std::vector<std::filesystem::path>& files = options.target.sources;
    // Each file's failure names it (the progress may already be at the next file).
    context.subject.path.clear();
    ProgressLine progress;
    std::vector<AppendSource> sources = readAppendSources(
        files,
        [&](const Progress& step) {
            if (progress.due()) {
                progress.show(fmt::format("Reading dictionaries\u2026 {} of {} files", step.done,
                                          step.total));
            }
        },
        context.stop, options.target.reading.readerOptions());
    // Taken off before returning, since callers go on to print the plan, findings or an error
    // where the progress line stood.
    progress.clear();
    context.subject.path.clear();
    return planAppend(sources, planOptions(options, format));
}

void printPlan(const AppendPlan& plan, bool json) {
    if (json) {
        printJson(appendPlanJson(plan) + "\n");
    } else {
        printOut(appendPlanText(plan));
    }
}

// The refusal, with what makes the files stackable where an option does.
std::string refusalSentence(const AppendPlan& plan) {
    // The hint is added once: three variables that mix numbers and texts still give a single extra
    // sentence.
    std::string sentence = plan.refusal();
    for (const AppendFinding& finding : plan.findings) {
        if (finding.kind == AppendFindingKind::numbersAndTexts) {
            sentence += " --text-wins makes their numbers texts.";
            break;
        }
    }
    return sentence;
}

// The plan's JSON with what the writing made of it: the rows and, for a package's file or
// Parquet, what the target could not hold.
std::string reportJson(const AppendPlan& plan, std::optional<std::int64_t> rowsWritten,
                       TableFormat format, const ConversionReport* conversion) {
    // Extends the finished JSON text by dropping its closing brace, adding members and closing it
    // again: {"a":1} becomes {"a":1,"rows":1200}. This needs appendPlanJson to end exactly in its
    // brace, with no newline (printPlan adds its own), and to hold at least one member, as each
    // addition starts with a comma.
    std::string json = appendPlanJson(plan);
    json.pop_back();
    // A dry run passes no count and gets no "rows" member, while a run that wrote nothing says
    // "rows":0.
    if (rowsWritten) {
        json += ",\"rows\":" + std::to_string(*rowsWritten);
    }
    if (conversion && (isStatisticalFile(format) || format == TableFormat::parquet)) {
        json += ",\"conversion\":" + conversionReportJson(*conversion, rawValue(format));
    }
    return json + "}";
}

int planOnly(const AppendCommandOptions& options, CommandContext& context) {
    // Set before anything can throw: status 1 already means that the dictionaries differ, so
    // trouble must not end with it.
    context.failureStatus = 2;
    if (!options.target.output.empty()) {
        throw UsageError("--plan checks the files' dictionaries and writes nothing; leave out -o, "
                         "or see the plan for an output with --dry-run.");
    }
    const AppendPlan plan = readPlan(options, std::nullopt, context);
    printPlan(plan, options.json);
    // A refusal is tested before agreement, so files that cannot be stacked give 2 and not 1. The
    // plan is printed in either case.
    if (!plan.refusal().empty()) {
        return 2;
    }
    return plan.agrees() ? 0 : 1;
}

} // namespace

// Checks run from cheap to costly: the options, then the output against the sources, then the
// dictionaries, then the row choice, and only then the rows. Keep that order, so that a mistake in
// the command is told before a long read.
int runAppend(const AppendCommandOptions& options, CommandContext& context) {
    if (options.planOnly) {
        return planOnly(options, context);
    }
    const ConvertOptions& target = options.target;
    if (target.output.empty()) {
        throw UsageError("Give the output with -o OUTPUT, or check the files with --plan.");
    }
    if (options.json && !options.dryRun) {
        throw UsageError("--json prints the plan: it is for --plan and --dry-run.");
    }
    const TableFormat format = checkedOutputFormat(target);
    // Standard output has no path that could be one of the sources. For a file, the subject makes
    // a refusal read as a failure to write the output; its path is cleared because the next
    // failures concern the sources.
    if (target.output != "-") {
        context.subject = {target.output, "Cannot write"};
        refuseStackingOntoSource(target.output, target.sources);
        context.subject.path.clear();
    }
    const AppendPlan plan = readPlan(options, format, context);
    // A refused plan is still printed and reported in full before status 1 is returned; a real run
    // throws on it instead.
    if (options.dryRun) {
        printPlan(plan, options.json);
        if (!target.report.empty()) {
            context.subject = {target.report, "Cannot write"};
            writeWholeFile(target.report, reportJson(plan, std::nullopt, format, nullptr));
        }
        if (!plan.refusal().empty()) {
            printError(refusalSentence(plan) + "\n");
            return 1;
        }
        return 0;
    }
    if (!plan.refusal().empty()) {
        throw orvo::OrvoError(refusalSentence(plan));
    }
    // The table the rows will make is known by its dictionary: a name --variables, --where or
    // --sort gets wrong is said now, before a row is read.
    const std::string name =
        plan.files.size() == 1
            ? plan.files.front()
            : plan.files.front() + " + " +
                  countText(static_cast<std::int64_t>(plan.files.size()) - 1, "more file");
    {
        // A table with the planned dictionary and no rows is enough to check names against. The
        // block ends its life, and that of its temporary directory handle, before the stacking
        // starts.
        const DataTable planned(name, plan.dictionary, RowSpool(orvo::temporaryDirectory()));
        checkRowChoice(planned, target.rows);
        if (!target.showing.variables.empty()) {
            // Called only for the error it throws on an unknown name; the columns it returns are
            // not needed yet.
            columnsNamed(planned, target.showing.variables);
        }
    }
    // Told before the progress line appears, so the two do not mix.
    for (const AppendFinding& finding : plan.findings) {
        printError(finding.sentence + "\n");
    }
    ProgressLine progress;
    context.subject.path.clear(); // each file's failure names it
    auto stacked = stackFiles(
        target.sources, plan, name,
        [&](const Progress& step) {
            if (progress.due()) {
                progress.show(fmt::format("Appending {}\u2026 {} rows so far",
                                          orvo::printableText(step.file.filename().string()),
                                          step.done));
            }
        },
        context.stop, target.reading.readerOptions());
    progress.clear();
    std::int64_t rowsWritten = 0;
    // The count comes back from the writing and not from the stacked table, since --where can
    // leave rows out.
    const ConversionReport conversion =
        writeConverted(*stacked, format, target, context, &rowsWritten);
    printError(conversionReportText(conversion));
    if (!target.report.empty()) {
        // From here a failure is about the report and no longer about the output, which has been
        // written by now and stays.
        context.subject = {target.report, "Cannot write"};
        writeWholeFile(target.report, reportJson(plan, rowsWritten, format, &conversion));
    }
    // This cannot go to standard output, which may hold the table itself.
    printError(fmt::format(
        "Appended {} into {}: {}, {}.\n", countText(plan.files.size(), "file"),
        target.output == "-" ? std::string("standard output") : orvo::quotedFileName(target.output),
        countText(rowsWritten, "row"),
        countText(static_cast<std::int64_t>(stacked->variables().size()), "variable")));
    return 0;
}

// CLI11 keeps references to the fields of options and fills them while parsing, so options must
// outlive app.
CLI::App* addAppendCommand(CLI::App& app, AppendCommandOptions& options) {
    auto* command = app.add_subcommand(
        "append",
        "Stack the rows of several files (any formats) into one, their variables matched by "
        "name; texts widen, value labels merge, and every conflict is told. --report FILE "
        "writes the plan as JSON.\n"
        "  lumetra-cli append wave1.sav wave2.sav wave3.sav -o all.sav --source wave\n"
        "  lumetra-cli append 2021.dta 2022.dta -o registers.parquet --where \"age >= 18\"\n"
        "  lumetra-cli append wave*.sav -o all.sav --dry-run\n"
        "  lumetra-cli append parts/*.sav --plan");
    ConvertOptions& target = options.target;
    command
        ->add_option("FILE", target.sources,
                     "The files to stack, in order (" + dataFileExtensions(", ", ", ") + ")")
        ->required();
    // Not marked as required, because --plan takes no output; runAppend asks for it in the other
    // cases.
    command->add_option("-o,--output", target.output,
                        "The output file; its extension names the format. - is standard output");
    command->add_option("--source", options.sourceVariable,
                        "Add a variable of this name telling each row's file: codes labelled "
                        "with the file names in an SPSS or Stata file, the names elsewhere");
    command->add_flag("--text-wins", options.textWins,
                      "Where a name is a number in one file and a text in another, make the "
                      "numbers texts instead of refusing");
    command->add_flag("--dry-run", options.dryRun,
                      "Show the plan for the output (variables, their origins, every conflict "
                      "and its resolution) and write nothing");
    command->add_flag("--plan", options.planOnly,
                      "Only check the files' dictionaries: exit status 0 when they agree, 1 when "
                      "they differ, 2 when they cannot be stacked");
    command->add_flag("--json", options.json, "Print the plan as JSON (with --plan or --dry-run)");
    // Adds the options shared with convert. CLI11 throws when a name is registered twice on a
    // command, so a name used above must not be added there too.
    addTargetOptions(*command, target);
    return command;
}

} // namespace lumetra::cli
