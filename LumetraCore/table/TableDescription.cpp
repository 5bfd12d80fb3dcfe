/*
 * Builds a table's JSON description by appending to one string in a fixed key order. The short
 * overload hands all columns and the table's own row count to the long one, which cuts the
 * dictionary down to the chosen columns before writing. Source, rows and variables are written in
 * every case; the other keys appear when they have content.
 */
#include "LumetraCore/table/TableDescription.h"

#include "LumetraCore/model/CellJson.h"
#include "LumetraCore/model/DictionaryDetails.h"
#include "LumetraCore/model/JsonWriter.h"

#include <algorithm>
#include <numeric>
#include <set>

namespace lumetra {

namespace {

// The dictionary of the chosen variables alone: a set or weight of others is left out.
TableDictionary chosenDictionary(const DataTable& table, std::span<const std::size_t> columns) {
    const TableDictionary& whole = table.wholeDictionary();
    TableDictionary chosen = whole;
    // The copy keeps the dictionary's other fields as they are; the two per-column lists are
    // refilled in the order of columns, side by side, so that sets[i] still belongs to
    // variables[i].
    chosen.variables.clear();
    chosen.sets.clear();
    std::set<std::string> names;
    for (const std::size_t column : columns) {
        chosen.variables.push_back(whole.variables[column]);
        chosen.sets.push_back(whole.sets[column]);
        names.insert(whole.variables[column].name);
    }
    if (!names.contains(chosen.weightVariable)) {
        chosen.weightVariable.clear();
    }
    // One absent member drops the whole set: with a and b chosen, a set of a, b and c goes. A set
    // without members stays, since any_of over nothing is false.
    std::erase_if(chosen.responseSets, [&](const ResponseSet& set) {
        return std::any_of(set.variables.begin(), set.variables.end(),
                           [&](const std::string& name) { return !names.contains(name); });
    });
    return chosen;
}

} // namespace

std::string tableDescriptionJson(const DataTable& table) {
    std::vector<std::size_t> every(table.variables().size());
    std::iota(every.begin(), every.end(), std::size_t{0});
    return tableDescriptionJson(table, every, table.rowCount());
}

std::string tableDescriptionJson(const DataTable& table, std::span<const std::size_t> columns,
                                 std::int64_t rowCount) {
    const TableDictionary dictionary = chosenDictionary(table, columns);
    std::string out = "{\"source\":";
    appendJsonString(out, table.source());
    out += ",\"rows\":";
    // The caller's count, which may differ from the table's own.
    out += std::to_string(rowCount);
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
    for (const Variable& variable : dictionary.variables) {
        if (!first) {
            out += ',';
        }
        first = false;
        appendVariableJson(out, variable);
    }
    out += ']';
    if (hasDictionaryDetails(dictionary)) {
        out += ",\"dictionary\":";
        out += dictionaryDetailsJson(dictionary);
    }
    out += '}';
    return out;
}

} // namespace lumetra
