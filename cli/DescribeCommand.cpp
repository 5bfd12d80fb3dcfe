#include "cli/DescribeCommand.h"

#include "LumetraCore/model/CellJson.h"
#include "LumetraCore/model/JsonWriter.h"
#include "LumetraCore/model/ValueLabelOrder.h"
#include "OrvoKit/SystemError.h"
#include "OrvoKit/Utf8.h"
#include "cli/TextTable.h"

#include <fmt/format.h>

namespace lumetra::cli {

namespace {

std::string missingText(const Variable& variable) {
    std::string text;
    for (const MissingRange& range : variable.ranges) {
        if (!text.empty()) {
            text += ", ";
        }
        text += range.lo == range.hi ? range.lo.displayText()
                                     : range.lo.displayText() + " thru " + range.hi.displayText();
    }
    return text;
}

std::string plural(std::int64_t count, const char* noun) {
    return fmt::format("{} {}{}", count, noun, count == 1 ? "" : "s");
}

} // namespace

std::string describeText(const DataTable& table) {
    std::string out = fmt::format(
        "{}: {}, {}\n\n", orvo::printableText(table.source()), plural(table.rowCount(), "row"),
        plural(static_cast<std::int64_t>(table.variables().size()), "variable"));
    if (!table.tableName().empty() || !table.fileLabel().empty()) {
        if (!table.tableName().empty()) {
            out.insert(out.size() - 1, "Data set: " + fitToWidth(table.tableName(), 64) + "\n");
        }
        if (!table.fileLabel().empty()) {
            out.insert(out.size() - 1, "Label: " + fitToWidth(table.fileLabel(), 200) + "\n");
        }
    }
    TextTable dictionary;
    dictionary.addColumn("#", TextTable::Align::right);
    dictionary.addColumn("Name", TextTable::Align::left, 32);
    dictionary.addColumn("Label", TextTable::Align::left, 40);
    dictionary.addColumn("Kind");
    dictionary.addColumn("Format");
    dictionary.addColumn("Labels", TextTable::Align::right);
    dictionary.addColumn("Missing", TextTable::Align::left, 30);
    std::size_t position = 0;
    for (const Variable& variable : table.variables()) {
        ++position;
        dictionary.addRow({std::to_string(position), variable.name, variable.label, variable.kind,
                           variable.format,
                           variable.labels.empty() ? "" : std::to_string(variable.labels.size()),
                           missingText(variable)});
    }
    out += dictionary.render();

    bool headingShown = false;
    for (std::size_t i = 0; i < table.variables().size(); ++i) {
        const Variable& variable = table.variables()[i];
        if (variable.labels.empty()) {
            continue;
        }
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
            out += fmt::format("    {:>8}  {}\n", fitToWidth(code, 30), fitToWidth(label, 100));
        }
    }
    return out;
}

std::string describeJson(const DataTable& table) {
    std::string out = "{\"source\":";
    appendJsonString(out, table.source());
    out += fmt::format(",\"rows\":{}", table.rowCount());
    if (!table.fileLabel().empty()) {
        out += ",\"fileLabel\":";
        appendJsonString(out, table.fileLabel());
    }
    if (!table.tableName().empty()) {
        out += ",\"tableName\":";
        appendJsonString(out, table.tableName());
    }
    if (!table.labelCatalog().fileName.empty()) {
        out += ",\"labelCatalog\":";
        appendJsonString(out, table.labelCatalog().fileName);
    }
    out += ",\"variables\":[";
    bool first = true;
    for (const Variable& variable : table.variables()) {
        if (!first) {
            out += ',';
        }
        first = false;
        appendVariableJson(out, variable);
    }
    out += "]}\n";
    return out;
}

int runDescribe(const DescribeOptions& options, CommandContext& context) {
    auto table = openTable(options.file, options.reading, context);
    print(options.json ? describeJson(*table) : describeText(*table));
    return 0;
}

} // namespace lumetra::cli
