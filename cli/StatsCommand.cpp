/*
 * Carries out the stats subcommand: it opens the file, settles which columns, rows and weight
 * count, has the table compute one Summary per column, and prints the lot as a text table or a
 * JSON array. The columns and the summaries run in parallel, summaries[i] describing columns[i],
 * and both formatters index the two together. Variable names are looked up in the table by column
 * index, so the indices must come from that same table.
 */
#include "cli/StatsCommand.h"

#include "LumetraCore/model/JsonWriter.h"
#include "LumetraCore/model/NumberText.h"
#include "LumetraCore/model/StatisticRounding.h"
#include "OrvoKit/OrvoError.h"
#include "OrvoKit/SystemError.h"
#include "cli/ColumnNames.h"
#include "cli/CommandOptions.h"
#include "cli/TerminalOutput.h"
#include "cli/TextTable.h"

#include <cmath>
#include <fmt/format.h>

namespace lumetra::cli {

namespace {

// Statistics are derived values: rounded for reading in the table; the JSON form keeps every
// digit.
std::string readable(const std::optional<double>& value) {
    // An absent statistic shows as a dash, so its cell is never mistaken for a zero or a blank.
    return value ? statisticText(*value) : std::string("\u2014");
}

// A statistic that overflowed (an SD of values near 1e300) has no JSON number: it is null, as an
// absent one is, and the other statistics and variables still come out.
void appendOptionalNumber(std::string& out, const std::optional<double>& value) {
    // isfinite is false for NaN as well as for both infinities, so all three become null.
    if (value && std::isfinite(*value)) {
        appendJsonNumber(out, *value);
    } else {
        out += "null";
    }
}

} // namespace

std::vector<std::size_t> statisticsColumns(const DataTable& table,
                                           const std::vector<std::string>& names) {
    const auto& variables = table.variables();
    std::vector<std::size_t> columns;
    if (names.empty()) {
        // Text variables are passed over silently here, while naming one outright is an error
        // below. A table without numeric variables gives an empty list.
        for (std::size_t i = 0; i < variables.size(); ++i) {
            if (variables[i].isNumeric()) {
                columns.push_back(i);
            }
        }
        return columns;
    }
    for (const std::string& name : names) {
        const std::size_t column = columnNamed(table, name);
        if (!variables[column].isNumeric()) {
            throw orvo::OrvoError(
                "\u201C" + name + "\u201D in " + orvo::quotedFileName(table.source()) +
                    " is a text variable; statistics are computed for numeric variables only.",
                table.source());
        }
        // Repeats are kept: "age age" gives the same column twice, and so two rows in the output.
        columns.push_back(column);
    }
    return columns;
}

std::string statisticsText(const DataTable& table, const std::vector<std::size_t>& columns,
                           const std::vector<Summary>& summaries, const std::string& chosen,
                           std::optional<std::size_t> weight) {
    TextTable output;
    output.addColumn("Variable", TextTable::Align::left, 32);
    output.addColumn("N", TextTable::Align::right);
    // This condition must match the one that adds the cell below, or the later cells would slide
    // under the wrong headings.
    if (weight) {
        output.addColumn("Weighted N", TextTable::Align::right);
    }
    for (const char* heading : {"Mean", "SD", "Min", "Median", "Max"}) {
        output.addColumn(heading, TextTable::Align::right);
    }
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const Summary& summary = summaries[i];
        std::vector<std::string> cells = {table.variables()[columns[i]].name,
                                          std::to_string(summary.n)};
        if (weight) {
            cells.push_back(readable(summary.weightedN));
        }
        // The order must follow the headings above, as cells are matched to columns by position
        // alone. The list holds pointers into summary, so nothing is copied.
        for (const auto* value :
             {&summary.mean, &summary.sd, &summary.min, &summary.median, &summary.max}) {
            cells.push_back(readable(*value));
        }
        output.addRow(std::move(cells));
    }
    std::string heading = chosen.empty() ? countText(table.rowCount(), "row") : chosen;
    if (weight) {
        // The heading has room for one count of rows without a weight, so the first summary's is
        // used. With no columns there is no first summary to ask, and 0 stands in.
        heading += ", " + weightText(table, weight,
                                     summaries.empty() ? 0 : summaries.front().rowsWithoutWeight);
    }
    return fmt::format("{}: {}\n\n{}", table.source(), heading, output.render());
}

std::string statisticsJson(const DataTable& table, const std::vector<std::size_t>& columns,
                           const std::vector<Summary>& summaries) {
    std::string out = "[";
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const Summary& summary = summaries[i];
        if (i > 0) {
            out += ',';
        }
        out += "{\"name\":";
        appendJsonString(out, table.variables()[columns[i]].name);
        out += ",\"n\":" + std::to_string(summary.n);
        // Without a weighted N both keys are left out, unlike the five statistics below, whose
        // keys are always written. A weighted N that is present but not finite keeps its key, with
        // null as the value.
        if (summary.weightedN) {
            out += ",\"weightedN\":";
            appendOptionalNumber(out, summary.weightedN);
            out += ",\"rowsWithoutWeight\":" + std::to_string(summary.rowsWithoutWeight);
        }
        const std::pair<const char*, const std::optional<double>*> fields[] = {
            {"mean", &summary.mean},
            {"sd", &summary.sd},
            {"min", &summary.min},
            {"median", &summary.median},
            {"max", &summary.max}};
        for (const auto& [key, value] : fields) {
            out += fmt::format(",\"{}\":", key);
            appendOptionalNumber(out, *value);
        }
        out += '}';
    }
    // No columns give "[]", still a valid array.
    out += "]\n";
    return out;
}

int runStats(const StatsOptions& options, CommandContext& context) {
    // With no names given the function stays empty. Otherwise the lambda turns the names into
    // column indices from the dictionary, with the same checks as the call on the opened table
    // below.
    const CountedColumns counted =
        options.variables.empty() ? CountedColumns{} : [&](const DataTable& dictionary) {
            return statisticsColumns(dictionary, options.variables);
        };
    auto table =
        openTable(options.file, options.reading, context,
                  countedAndChosenColumns(counted, options.rows, options.weight), options.rows);
    // While a path is set, main words a failure as one about that file; once it is empty, main
    // prints the exception's own text.
    context.subject.path.clear(); // what fails from here on names its own subject
    auto columns = statisticsColumns(*table, options.variables);
    // Statistics need no order: the sort is checked but not made.
    checkRowChoice(*table, options.rows);
    // Only the condition is passed on, with an empty sort in place of the user's. The result has
    // to stay alive until the heading is made, since the calls below get a bare pointer to it.
    const auto rows = chooseRows(*table, {options.rows.condition, {}}, {}, context.stop);
    const std::optional<std::size_t> weight = chosenWeight(*table, options.weight);
    auto summaries = table->summaries(columns, context.stop, rows.get(), weight);
    if (options.json) {
        printJson(statisticsJson(*table, columns, summaries));
    } else {
        printOut(statisticsText(*table, columns, summaries,
                                chosenRowsText(*table, options.rows, rows.get()), weight));
    }
    return 0;
}

// CLI11 fills options only when the command line is parsed, after this returns, so options must
// outlive the parser's run. The returned command belongs to app.
CLI::App* addStatsCommand(CLI::App& app, StatsOptions& options) {
    auto* command =
        app.add_subcommand("stats", "Print N, mean, SD, min, median and max of numeric variables "
                                    "(user-missing values left out).");
    // Positionals are filled in the order they are added: "stats a.sav age income" gives FILE
    // a.sav and leaves age and income to VARIABLE.
    command->add_option("FILE", options.file, dataFileHelp())->required();
    command->add_option("VARIABLE", options.variables,
                        "Variables to summarise (default: every numeric one)");
    command->add_flag("--json", options.json, "Print a JSON array instead of a table");
    addRowOptions(*command, options.rows);
    addWeightOption(*command, options.weight);
    addReadingOptions(*command, options.reading);
    return command;
}

} // namespace lumetra::cli
