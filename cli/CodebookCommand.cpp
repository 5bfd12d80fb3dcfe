/*
 * Writes a file's dictionary and statistics as one HTML page, to a named file or to standard
 * output. The table is opened first, the rows, variables and weight are then resolved against it,
 * and the resulting ExportOptions go to Codebook together with a CodebookSource describing where
 * the page came from. A wrong name or condition therefore fails before the output is touched.
 */
#include "cli/CodebookCommand.h"

#include "LumetraCore/codebook/Codebook.h"
#include "OrvoKit/Utf8.h"
#include "cli/CommandOptions.h"
#include "cli/ProgressLine.h"
#include "cli/UsageError.h"

#include <cstdio>
#include <fmt/format.h>
#include <unistd.h>

namespace lumetra::cli {

int runCodebook(const CodebookOptions& options, CommandContext& context) {
    // Tested before the file is opened, so no read is wasted. A pipe or a redirected file passes.
    if (options.output == "-" && ::isatty(STDOUT_FILENO) == 1) {
        throw UsageError("A codebook is an HTML page, not text for a terminal; redirect standard "
                         "output to a file, or name one with -o.");
    }
    auto table = openTable(options.file, options.reading, context);
    context.subject.path.clear();
    ViewChoice choice;
    // The second member, the sort order, stays empty: this command has no --sort.
    choice.rows = {options.rows.condition, {}};
    choice.variables = options.variables;
    ExportOptions exportOptions;
    exportOptions.rows = chosenRows(*table, choice.rows, {}, context);
    View view = resolveView(*table, choice);
    // The weight has to be set before the view is moved into exportOptions; set afterwards it
    // would be lost.
    view.weight = chosenWeight(*table, options.weight);
    exportOptions.view = std::move(view);

    CodebookSource source;
    source.file = options.file;
    source.maker = "lumetra-cli " LUMETRA_VERSION;
    source.condition = options.rows.condition;
    ProgressLine progress;
    const bool toStandardOutput = options.output == "-";
    const std::string name = toStandardOutput
                                 ? std::string("the codebook")
                                 : orvo::printableText(options.output.filename().string());
    // The cast cuts the fraction off: 0.378 shows as 37%, and 100% appears only when the work is
    // complete.
    const auto showProgress = [&](const Progress& step) {
        if (progress.due()) {
            progress.show(
                fmt::format("Writing {}\u2026 {}%", name, static_cast<int>(step.fraction * 100)));
        }
    };
    if (toStandardOutput) {
        // The page is written to the descriptor, past stdio's buffer. Text still held there would
        // otherwise come out after or inside the page.
        std::fflush(stdout);
        Codebook::writeToStream(*table, STDOUT_FILENO, exportOptions, source, showProgress,
                                context.stop);
    } else {
        context.subject = {options.output, "Cannot write"};
        Codebook::write(*table, options.output, exportOptions, source, showProgress, context.stop);
    }
    progress.clear();
    return 0;
}

// The parsed values land in options by reference, so it must live until runCodebook has used it.
CLI::App* addCodebookCommand(CLI::App& app, CodebookOptions& options) {
    auto* command = app.add_subcommand(
        "codebook", "Write the file's codebook as one self-contained HTML page: its dictionary, "
                    "every variable's values, statistics and chart.");
    command->add_option("FILE", options.file, dataFileHelp())->required();
    command
        ->add_option("-o,--output", options.output,
                     "The HTML page to write (- for standard output)")
        ->required();
    command
        ->add_option("--variables", options.variables,
                     "The variables to describe, in this order (default: every one)")
        ->delimiter(',')
        // One list an occurrence (a repeated option adds to it): the file named after it is
        // never taken for a variable.
        ->allow_extra_args(false)
        ->take_all();
    command->add_option("--where", options.rows.condition,
                        "Describe only the rows that meet this condition, in the language of "
                        "head --where");
    addWeightOption(*command, options.weight);
    addReadingOptions(*command, options.reading);
    return command;
}

} // namespace lumetra::cli
