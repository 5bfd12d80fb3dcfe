/*
 * Prints frequency tables for the chosen variables and multiple-response sets, as text or JSON.
 * runFreq opens the file, tells plain variables from sets by their names, has both counted over
 * the same rows and weight, and joins the finished pieces in the order asked. The functions for a
 * single variable only lay out counts they are given. Where columns and statistics are passed
 * together they share one index, so both must follow the same order.
 */
#include "cli/FreqCommand.h"

#include "LumetraCore/model/JsonWriter.h"
#include "LumetraCore/model/StatisticRounding.h"
#include "OrvoKit/OrvoError.h"
#include "OrvoKit/SystemError.h"
#include "cli/ColumnNames.h"
#include "cli/CommandOptions.h"
#include "cli/ResponseSetOutput.h"
#include "cli/TerminalOutput.h"
#include "cli/TextTable.h"

#include <fmt/format.h>

namespace lumetra::cli {

namespace {

using Status = FrequencyRow::Status;

// An absent percent becomes an empty cell rather than 0.0, so that it can't be read as a real
// zero.
std::string percentText(const std::optional<double>& percent) {
    return percent ? fmt::format("{:.1f}", roundedPercent(*percent)) : std::string();
}

std::string_view statusName(Status status) {
    switch (status) {
    case Status::valid:
        return "valid";
    case Status::userMissing:
        return "user-missing";
    case Status::systemMissing:
        return "missing";
    }
    return "missing";
}

std::string variableHeading(const Variable& variable) {
    return variable.label.empty() ? variable.name
                                  : fmt::format("{} \u2014 {}", variable.name, variable.label);
}

// Keeps the kinds of cell apart: a number stays a number, text becomes a string, the plain missing
// value "." becomes null, and another missing code keeps its name, as in {"missing":".a"}. Text is
// tested before the dot, so a text cell holding "." stays a string.
void appendValueJson(std::string& out, const Cell& value) {
    if (value.isNumber()) {
        appendJsonNumber(out, *value.numberValue());
    } else if (value.isText()) {
        appendJsonString(out, value.string());
    } else if (value.string() == ".") {
        out += "null";
    } else {
        out += "{\"missing\":";
        appendJsonString(out, value.string());
        out += '}';
    }
}

// Serves optional figures other than percents too: the weighted valid count goes through here. The
// number isn't passed through roundedPercent, as it is for the text table.
void appendPercentJson(std::string& out, const std::optional<double>& percent) {
    if (percent) {
        appendJsonNumber(out, *percent);
    } else {
        out += "null";
    }
}

// Weighted, the count is the weights' sum, and the rows counted stand beside it.
std::string tableText(const Variable& variable, const Frequencies& frequencies) {
    // The presence of weightedTotal decides the layout of the whole table. The rows' weightedCount
    // is dereferenced below on the strength of it, so a weighted result must fill that field in
    // every row.
    const bool weighted = frequencies.weightedTotal.has_value();
    TextTable output;
    output.addColumn("");
    output.addColumn("Value",
                     variable.isNumeric() ? TextTable::Align::right : TextTable::Align::left, 24);
    output.addColumn("Label", TextTable::Align::left, 32);
    // The loop over the rows and the total must add a cell under this same condition: unweighted,
    // 7 cells stand under 7 columns; weighted, 8 under 8.
    if (weighted) {
        output.addColumn("Rows", TextTable::Align::right);
    }
    for (const char* heading : {"Count", "Percent", "Valid %", "Cumulative %"}) {
        output.addColumn(heading, TextTable::Align::right);
    }
    // The group name stands on the first row of its group alone: valid, valid, user-missing,
    // missing gives Valid, blank, Missing, blank. Both kinds of missing share one group.
    bool validShown = false;
    bool missingShown = false;
    for (const FrequencyRow& row : frequencies.rows) {
        std::string group;
        if (row.status == Status::valid && !validShown) {
            group = "Valid";
            validShown = true;
        } else if (row.status != Status::valid && !missingShown) {
            group = "Missing";
            missingShown = true;
        }
        std::vector<std::string> cells = {group, row.value.displayText(), row.label};
        if (weighted) {
            cells.push_back(std::to_string(row.count));
        }
        cells.push_back(weighted ? statisticText(*row.weightedCount) : std::to_string(row.count));
        // The plain percent is wrapped in an optional so that the three share one type and can be
        // looped over.
        for (const auto& percent :
             {std::optional(row.percent), row.validPercent, row.cumulativePercent}) {
            cells.push_back(percentText(percent));
        }
        output.addRow(std::move(cells));
    }
    std::vector<std::string> total = {"Total", "", ""};
    if (weighted) {
        total.push_back(std::to_string(frequencies.total));
    }
    total.push_back(weighted ? statisticText(*frequencies.weightedTotal)
                             : std::to_string(frequencies.total));
    // With no rows there is nothing to take a percent of, so the cell stays blank. The two empty
    // cells after it keep the total as wide as the other rows.
    total.insert(total.end(), {frequencies.total > 0 ? "100.0" : "", "", ""});
    output.addRow(std::move(total));
    return output.render();
}

} // namespace

// Repeated names are kept: a, b, a yields three entries, so that positions here match positions in
// names. runFreq relies on this.
std::vector<std::size_t> frequencyColumns(const DataTable& table,
                                          const std::vector<std::string>& names) {
    std::vector<std::size_t> columns;
    for (const std::string& name : names) {
        columns.push_back(columnNamed(table, name));
    }
    return columns;
}

std::string frequencyHeading(const DataTable& table, const std::string& chosen,
                             std::optional<std::size_t> weight, std::int64_t rowsWithoutWeight) {
    std::string heading = chosen.empty() ? countText(table.rowCount(), "row") : chosen;
    if (weight) {
        heading += ", " + weightText(table, weight, rowsWithoutWeight);
    }
    return fmt::format("{}: {}\n", table.source(), heading);
}

std::string frequenciesText(const DataTable& table, const std::vector<std::size_t>& columns,
                            const std::vector<VariableStatistics>& statistics,
                            const std::string& chosen, std::optional<std::size_t> weight) {
    // One heading serves all the tables, so the count of rows without a weight is taken from the
    // first variable. The test for empty comes first because front() on an empty vector is
    // undefined.
    std::string out =
        frequencyHeading(table, chosen, weight,
                         statistics.empty() ? 0 : statistics.front().frequencies.rowsWithoutWeight);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        out += variableFrequenciesText(table.variables()[columns[i]], statistics[i].frequencies);
    }
    return out;
}

std::string variableFrequenciesText(const Variable& variable, const Frequencies& frequencies) {
    std::string out = fmt::format("\n{}\n", fitToWidth(variableHeading(variable), 100));
    // Past the limit the heading is still printed, with a sentence in place of the table, so that
    // the variable doesn't silently drop out of the output.
    if (frequencies.tooManyValues) {
        out += fmt::format("More than {} distinct values: no frequency table.\n",
                           Frequencies::maxValues);
    } else {
        out += tableText(variable, frequencies);
    }
    return out;
}

std::string frequenciesJson(const DataTable& table, const std::vector<std::size_t>& columns,
                            const std::vector<VariableStatistics>& statistics) {
    std::string out = "[";
    for (std::size_t i = 0; i < columns.size(); ++i) {
        out += i > 0 ? "," : "";
        out += variableFrequenciesJson(table.variables()[columns[i]], statistics[i].frequencies);
    }
    out += "]\n";
    return out;
}

std::string variableFrequenciesJson(const Variable& variable, const Frequencies& frequencies) {
    std::string out = "{\"name\":";
    appendJsonString(out, variable.name);
    out += fmt::format(",\"total\":{},\"valid\":{},\"tooManyValues\":{}", frequencies.total,
                       frequencies.validCount, frequencies.tooManyValues ? "true" : "false");
    if (frequencies.weightedTotal) {
        out += ",\"weightedTotal\":";
        appendJsonNumber(out, *frequencies.weightedTotal);
        out += ",\"weightedValid\":";
        appendPercentJson(out, frequencies.weightedValid);
        out += fmt::format(",\"rowsWithoutWeight\":{}", frequencies.rowsWithoutWeight);
    }
    out += ",\"rows\":[";
    for (std::size_t k = 0; k < frequencies.rows.size(); ++k) {
        const FrequencyRow& row = frequencies.rows[k];
        out += k > 0 ? ",{\"value\":" : "{\"value\":";
        appendValueJson(out, row.value);
        out += ",\"label\":";
        appendJsonString(out, row.label);
        // statusName yields one of three fixed words, none needing escapes, so it goes between the
        // quotes directly.
        out += fmt::format(",\"status\":\"{}\",\"count\":{}", statusName(row.status), row.count);
        if (row.weightedCount) {
            out += ",\"weightedCount\":";
            appendJsonNumber(out, *row.weightedCount);
        }
        out += ",\"percent\":";
        appendJsonNumber(out, row.percent);
        out += ",\"validPercent\":";
        appendPercentJson(out, row.validPercent);
        out += ",\"cumulativePercent\":";
        appendPercentJson(out, row.cumulativePercent);
        out += '}';
    }
    out += "]}";
    return out;
}

namespace {

// "There is no multiple-response set “$x” in “f.sav”; its sets are $a and $b."
[[noreturn]] void refuseUnknownSet(const DataTable& table, const std::string& name) {
    std::string sets;
    const auto& all = table.responseSets();
    for (std::size_t i = 0; i < all.size(); ++i) {
        // The test for the first set comes before the one for the last, so a lone set gets no
        // separator. Three sets read "$a, $b and $c".
        sets += (i == 0 ? "" : i + 1 == all.size() ? " and " : ", ") + all[i].name;
    }
    throw orvo::OrvoError(
        "There is no multiple-response set \u201C" + name + "\u201D in " +
            orvo::quotedFileName(table.source()) +
            (all.empty() ? "; it has none."
                         : (all.size() == 1 ? "; its set is " : "; its sets are ") + sets + "."),
        table.source());
}

} // namespace

int runFreq(const FreqOptions& options, CommandContext& context) {
    // Works out from the dictionary which columns are to be counted. Set names are checked here,
    // an unknown one throwing, but they are left out of the list. With no variables asked for, an
    // empty CountedColumns is passed on instead.
    const CountedColumns counted =
        options.variables.empty() ? CountedColumns{} : [&](const DataTable& dictionary) {
            std::vector<std::string> names;
            for (const std::string& name : options.variables) {
                if (!name.starts_with('$')) {
                    names.push_back(name);
                } else if (responseSetNamed(dictionary, name) == nullptr) {
                    refuseUnknownSet(dictionary, name);
                }
            }
            // A set's variables come with the sets themselves.
            return frequencyColumns(dictionary, names);
        };
    auto table =
        openTable(options.file, options.reading, context,
                  countedAndChosenColumns(counted, options.rows, options.weight), options.rows);
    context.subject.path.clear();
    // A multiple-response set's name ("$brands") asks for the set's table; the tables come in
    // the order asked for.
    std::vector<std::string> variableNames;
    std::vector<const ResponseSet*> asked; // null for a variable
    for (const std::string& name : options.variables) {
        // The lookup in the function above only checked the names; this one keeps the set it
        // finds, as the pointer decides below which kind of table is made.
        const ResponseSet* set = name.starts_with('$') ? responseSetNamed(*table, name) : nullptr;
        if (name.starts_with('$') && set == nullptr) {
            refuseUnknownSet(*table, name); // no variable's name begins with "$"
        }
        asked.push_back(set);
        if (set == nullptr) {
            variableNames.push_back(name);
        }
    }
    auto columns = frequencyColumns(*table, variableNames);
    // Frequencies need no order: the sort is checked but not made.
    checkRowChoice(*table, options.rows);
    // The result must outlive the counting and the heading, because the calls below borrow its raw
    // pointer.
    const auto rows = chooseRows(*table, {options.rows.condition, {}}, {}, context.stop);
    const std::optional<std::size_t> weight = chosenWeight(*table, options.weight);
    auto statistics = table->statistics(columns, context.stop, rows.get(), weight);
    std::vector<std::string> parts;
    // Advances only on plain variables, because sets have no entry in columns or statistics. For
    // q1 $brands q2, asked holds null, set, null, and q2 takes index 1, not 2.
    std::size_t nextVariable = 0;
    std::int64_t rowsWithoutWeight = 0;
    for (const ResponseSet* set : asked) {
        if (set == nullptr) {
            const Variable& variable = table->variables()[columns[nextVariable]];
            const Frequencies& frequencies = statistics[nextVariable++].frequencies;
            rowsWithoutWeight = frequencies.rowsWithoutWeight;
            parts.push_back(options.json ? variableFrequenciesJson(variable, frequencies)
                                         : variableFrequenciesText(variable, frequencies));
            continue;
        }
        const ResponseSetTable counts =
            responseSetTable(*table, *set, context.stop, rows.get(), weight);
        rowsWithoutWeight = counts.rowsWithoutWeight;
        // The text of a variable begins with a newline of its own; the set's doesn't, so one is
        // added here to space the tables alike.
        parts.push_back(options.json ? responseSetJson(*set, counts)
                                     : std::string(1, '\n').append(responseSetText(*set, counts)));
    }
    std::string out;
    if (options.json) {
        out = "[";
        for (std::size_t i = 0; i < parts.size(); ++i) {
            out += i > 0 ? "," : "";
            out += parts[i];
        }
        out += "]\n";
        printJson(out);
        return 0;
    } else {
        // Made after the loop, because the number of rows without a weight is known only once the
        // tables are counted. JSON has no such heading.
        out = frequencyHeading(*table, chosenRowsText(*table, options.rows, rows.get()), weight,
                               rowsWithoutWeight);
        for (const std::string& part : parts) {
            out += part;
        }
    }
    printOut(out);
    return 0;
}

// The parser holds references to the fields of options and fills them when it parses, so options
// must still exist at that point.
CLI::App* addFreqCommand(CLI::App& app, FreqOptions& options) {
    auto* command = app.add_subcommand(
        "freq", "Print the frequency table of each variable: count, percent, valid percent and "
                "cumulative percent of every value, missing values last.");
    command->add_option("FILE", options.file, dataFileHelp())->required();
    command
        ->add_option("VARIABLE", options.variables,
                     "The variables to count, or a multiple-response set ($name) for its table")
        ->required();
    command->add_flag("--json", options.json, "Print a JSON array instead of tables");
    addRowOptions(*command, options.rows);
    addWeightOption(*command, options.weight);
    addReadingOptions(*command, options.reading);
    return command;
}

} // namespace lumetra::cli
