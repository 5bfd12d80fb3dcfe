/*
 * Prints a table's dictionary, as text built here or as JSON made by tableDescriptionJson.
 * describeText appends to one string from top to bottom: heading lines, the table of variables,
 * value labels, then what appendDetails adds. Sections with nothing to show leave out their
 * headings as well. Long texts are cut to a width so that one label cannot flood the screen. Since
 * the two outputs are built apart, a new dictionary field has to be added to each.
 */
#include "cli/DescribeCommand.h"

#include "LumetraCore/model/CellJson.h"
#include "LumetraCore/model/DictionaryDetails.h"
#include "LumetraCore/model/JsonWriter.h"
#include "LumetraCore/model/ValueLabelOrder.h"
#include "LumetraCore/table/TableDescription.h"
#include "OrvoKit/SystemError.h"
#include "OrvoKit/Utf8.h"
#include "cli/CommandOptions.h"
#include "cli/TerminalOutput.h"
#include "cli/TextTable.h"

#include <algorithm>
#include <fmt/format.h>

namespace lumetra::cli {

namespace {

// One variable with a layout is enough to give the whole table its three layout columns.
bool hasLayouts(const DataTable& table) {
    return std::any_of(table.variables().begin(), table.variables().end(),
                       [](const Variable& variable) { return !variable.layout.empty(); });
}

// "Waves[1] = one" for each value of an array attribute, "Project = Lumetra" for the others;
// SPSS's own attributes ("$@Role") are left out, as SPSS leaves them out.
void appendAttributes(std::string& out, const Attributes& attributes, std::string_view indent) {
    for (const Attribute& attribute : attributes) {
        if (attribute.isInternal()) {
            continue;
        }
        for (std::size_t i = 0; i < attribute.values.size(); ++i) {
            // The index appears only when there are several values, and counts from 1 although i
            // starts at 0.
            const std::string name = attribute.values.size() == 1
                                         ? attribute.name
                                         : fmt::format("{}[{}]", attribute.name, i + 1);
            out += fmt::format("{}{} = {}\n", indent, fitToWidth(name, 60),
                               fitToWidth(attribute.values[i], 200));
        }
    }
}

// Must skip the same attributes as appendAttributes; otherwise a file or variable with only
// internal ones would get a name with nothing under it.
bool showsAttributes(const Attributes& attributes) {
    return std::any_of(attributes.begin(), attributes.end(),
                       [](const Attribute& attribute) { return !attribute.isInternal(); });
}

// Gives two lines, such as "  trips (dichotomies counting 1): Trips made" and, further indented,
// "q1, q2". The colon is left out when the set has no label.
std::string responseSetText(const ResponseSet& set) {
    std::string kind = set.kind == ResponseSet::Kind::categories
                           ? "categories"
                           : fmt::format("dichotomies counting {}", set.countedValue);
    std::string variables;
    for (const std::string& name : set.variables) {
        variables += variables.empty() ? name : ", " + name;
    }
    return fmt::format("  {} ({}){}{}\n    {}\n", fitToWidth(set.name, 60), kind,
                       set.label.empty() ? "" : ": ", fitToWidth(set.label, 120),
                       fitToWidth(variables, 400));
}

// The parts of the dictionary past the variables' table and their value labels.
void appendDetails(std::string& out, const DataTable& table) {
    bool attributesShown = false;
    // The heading waits for the first attribute to show, whether the file's or a variable's, and
    // the flag keeps it from being printed again.
    auto attributesHeading = [&] {
        if (!attributesShown) {
            out += "\nAttributes\n";
            attributesShown = true;
        }
    };
    if (showsAttributes(table.fileAttributes())) {
        attributesHeading();
        out += "  (the file)\n";
        appendAttributes(out, table.fileAttributes(), "    ");
    }
    for (const Variable& variable : table.variables()) {
        if (showsAttributes(variable.attributes)) {
            attributesHeading();
            out += fmt::format("  {}:\n", fitToWidth(variable.name, 60));
            appendAttributes(out, variable.attributes, "    ");
        }
    }
    if (!table.responseSets().empty()) {
        out += "\nMultiple-response sets\n";
        for (const ResponseSet& set : table.responseSets()) {
            out += responseSetText(set);
        }
    }
    if (!table.documents().empty()) {
        out += "\nDocuments and notes\n";
        for (const std::string& line : table.documents()) {
            out += fmt::format("  {}\n", fitToWidth(line, 400));
        }
    }
    if (!table.dictionaryWarnings().empty()) {
        out += "\nWarnings\n";
        // Warnings are printed at full length, unlike the other texts here, which are cut.
        for (const std::string& warning : table.dictionaryWarnings()) {
            out += fmt::format("  {}\n", warning);
        }
    }
}

} // namespace

std::string describeText(const DataTable& table) {
    std::string out = fmt::format(
        "{}: {}, {}\n\n", orvo::printableText(table.source()), countText(table.rowCount(), "row"),
        countText(static_cast<std::int64_t>(table.variables().size()), "variable"));
    // The heading ends in two newlines, and each insertion goes just before the last one. "f: 3
    // rows, 2 variables\n\n" with the label X becomes "f: 3 rows, 2 variables\nLabel: X\n\n", so
    // the blank line stays last and the inserted lines keep the order of these tests.
    if (!table.tableName().empty() || !table.fileLabel().empty()) {
        if (!table.tableName().empty()) {
            out.insert(out.size() - 1, "Data set: " + fitToWidth(table.tableName(), 64) + "\n");
        }
        if (!table.fileLabel().empty()) {
            out.insert(out.size() - 1, "Label: " + fitToWidth(table.fileLabel(), 200) + "\n");
        }
    }
    // The weight is an optional index into variables(), so the test asks whether there is one;
    // index 0, the first variable, is a weight like any other.
    if (table.fileWeight()) {
        out.insert(out.size() - 1, "Weighted by \u201C" +
                                       fitToWidth(table.variables()[*table.fileWeight()].name, 64) +
                                       "\u201D\n");
    }
    const bool layouts = hasLayouts(table);
    TextTable dictionary;
    dictionary.addColumn("#", TextTable::Align::right);
    dictionary.addColumn("Name", TextTable::Align::left, 32);
    dictionary.addColumn("Label", TextTable::Align::left, 40);
    dictionary.addColumn("Kind");
    dictionary.addColumn("Format");
    dictionary.addColumn("Labels", TextTable::Align::right);
    dictionary.addColumn("Missing", TextTable::Align::left, 30);
    // The same flag decides the extra cells below, so that each row has as many cells as there are
    // columns.
    if (layouts) {
        dictionary.addColumn("Measure");
        dictionary.addColumn("Width", TextTable::Align::right);
        dictionary.addColumn("Align");
    }
    std::size_t position = 0;
    for (const Variable& variable : table.variables()) {
        ++position;
        // The order must follow the addColumn calls above. A variable without value labels gets a
        // blank cell rather than 0.
        std::vector<std::string> cells = {
            std::to_string(position),
            variable.name,
            variable.label,
            variable.kind,
            variable.format,
            variable.labels.empty() ? "" : std::to_string(variable.labels.size()),
            missingValuesText(variable)};
        if (layouts) {
            const VariableLayout& layout = variable.layout;
            cells.emplace_back(measureName(layout.measure));
            // A width of 0 is shown as a blank cell, not as a number.
            cells.push_back(layout.width == 0 ? "" : std::to_string(layout.width));
            cells.emplace_back(alignmentName(layout.alignment));
        }
        dictionary.addRow(cells);
    }
    out += dictionary.render();

    bool headingShown = false;
    // Goes by index because sets() runs parallel to variables(): entry i names the label set of
    // variable i.
    for (std::size_t i = 0; i < table.variables().size(); ++i) {
        const Variable& variable = table.variables()[i];
        if (variable.labels.empty()) {
            continue;
        }
        // Held back until a variable with labels turns up, so a file without any gets no empty
        // section. A catalog is named only when the table has one.
        if (!headingShown) {
            const std::string& catalog = table.labelCatalog().fileName;
            out += catalog.empty()
                       ? "\nValue labels\n"
                       : fmt::format("\nValue labels (from the catalog {})\n",
                                     orvo::printableText(orvo::quotedFileName(catalog)));
            headingShown = true;
        }
        out += fmt::format("  {} ({}):\n", fitToWidth(variable.name, 60),
                           fitToWidth(table.sets()[i], 60));
        for (const auto& [code, label] : orderedValueLabels(variable.labels)) {
            // Codes are set flush right in 8 columns, so 1 gets seven spaces before it. The 8 is a
            // minimum: a longer code, up to the cut at 30, pushes its label to the right.
            out += fmt::format("    {:>8}  {}\n", fitToWidth(code, 30), fitToWidth(label, 100));
        }
    }
    appendDetails(out, table);
    return out;
}

// Opens the table without a choice of columns or rows, as the dictionary is shown whole.
int runDescribe(const DescribeOptions& options, CommandContext& context) {
    auto table = openTable(options.file, options.reading, context);
    if (options.json) {
        printJson(tableDescriptionJson(*table) + "\n");
    } else {
        printOut(describeText(*table));
    }
    return 0;
}

CLI::App* addDescribeCommand(CLI::App& app, DescribeOptions& options) {
    auto* command = app.add_subcommand(
        "describe",
        "Print a file's dictionary (variables, value labels, missing values) and row count.");
    // The parser writes into options directly, so the struct has to live until runDescribe has
    // used it.
    command->add_option("FILE", options.file, dataFileHelp())->required();
    command->add_flag("--json", options.json, "Print one JSON object instead of a table");
    addReadingOptions(*command, options.reading);
    return command;
}

} // namespace lumetra::cli
