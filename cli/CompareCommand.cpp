/*
 * Checks what the command line asked of a comparison, opens both files, compares them and prints
 * the findings as text or JSON. addCompareCommand binds the arguments to a CompareOptions, which
 * must outlive the parse. runCompare translates it through comparisonOptions before either file is
 * opened, so a bad option fails without any reading. The result is also the exit status, while a
 * bad option leaves as a UsageError.
 */
#include "cli/CompareCommand.h"

#include "LumetraCore/compare/ComparisonText.h"
#include "LumetraCore/compare/RowComparison.h"
#include "cli/CommandOptions.h"
#include "cli/ProgressLine.h"
#include "cli/TerminalOutput.h"
#include "cli/UsageError.h"

#include <CLI/CLI.hpp>
#include <cmath>
#include <fmt/format.h>

namespace lumetra::cli {

namespace {

// Copies the options across, turning each --ignore word into its own switch. Repeated words do no
// harm, as a switch is only ever set.
ComparisonOptions comparisonOptions(const CompareOptions& options) {
    ComparisonOptions chosen;
    chosen.key = options.key;
    chosen.tolerance = options.tolerance;
    chosen.relativeTolerance = options.relativeTolerance;
    for (const std::string& aspect : options.ignore) {
        if (aspect == "labels") {
            chosen.ignoreLabels = true;
        } else if (aspect == "formats") {
            chosen.ignoreFormats = true;
        } else if (aspect == "layout") {
            chosen.ignoreLayout = true;
        } else if (aspect == "order") {
            chosen.ignoreOrder = true;
        } else {
            throw UsageError("--ignore takes labels, formats, layout and order, not \u201C" +
                             aspect + "\u201D.");
        }
    }
    // Written as "not >= 0" rather than "< 0" so that NaN, for which every comparison is false, is
    // refused too; isfinite then catches infinity.
    if (!(options.tolerance >= 0) || !(options.relativeTolerance >= 0) ||
        !std::isfinite(options.tolerance) || !std::isfinite(options.relativeTolerance)) {
        throw UsageError("A tolerance is a finite number from 0 up.");
    }
    // The limit is signed up to here so that -1 can be refused; cast straight to size_t it would
    // become a huge count.
    if (options.limit < 0) {
        throw UsageError("--limit is a count of cells from 0 up.");
    }
    chosen.limit = static_cast<std::size_t>(options.limit);
    return chosen;
}

} // namespace

int runCompare(const CompareOptions& options, CommandContext& context) {
    const ComparisonOptions chosen = comparisonOptions(options);
    auto [a, b] = openTables(options.fileA, options.fileB, options.reading, context);
    // The comparison concerns both files, so no single path is left as the subject of a failure
    // from here on.
    context.subject.path.clear();
    ProgressLine progress;
    const TableComparison comparison = compareTables(
        *a, *b, chosen,
        [&](const Progress& step) {
            // The text is formatted only when the line is due, so the steps in between cost
            // little.
            if (progress.due()) {
                progress.show(fmt::format("Comparing\u2026 {} of {} rows", step.done, step.total));
            }
        },
        context.stop);
    progress.clear();
    if (options.json) {
        printJson(comparisonJson(comparison));
    } else {
        printOut(comparisonText(comparison));
    }
    return comparison.same() ? 0 : 1;
}

CLI::App* addCompareCommand(CLI::App& app, CompareOptions& options) {
    auto* command = app.add_subcommand(
        "compare", "Compare two files (of any formats): their dictionaries and their cells. Exit "
                   "status 0 when they hold the same, 1 when they differ, 2 on trouble.");
    command->add_option("A", options.fileA, dataFileHelp())->required();
    command->add_option("B", options.fileB, "The file to compare it with")->required();
    // The delimiter splits id,wave into two names, so a single --key can give a composite key.
    command
        ->add_option("--key", options.key,
                     "Match rows by these variables (id or id,wave) instead of by position")
        ->delimiter(',');
    command->add_option("--tolerance", options.tolerance,
                        "Numbers this close are equal (absolute)");
    command->add_option("--relative-tolerance", options.relativeTolerance,
                        "Numbers this close are equal (a share of the larger)");
    command->add_option("--limit", options.limit, "Differing cells shown per variable (10)");
    command
        ->add_option("--ignore", options.ignore,
                     "Leave out these aspects: labels, formats, layout, order")
        ->delimiter(',');
    command->add_flag("--json", options.json, "Print the findings as JSON");
    addReadingOptions(*command, options.reading);
    return command;
}

} // namespace lumetra::cli
