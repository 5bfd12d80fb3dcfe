#include "LumetraCore/table/TableDescription.h"

#include "LumetraCore/model/CellJson.h"
#include "LumetraCore/model/DictionaryDetails.h"
#include "LumetraCore/model/JsonWriter.h"

namespace lumetra {

std::string tableDescriptionJson(const DataTable& table) {
    std::string out = "{\"source\":";
    appendJsonString(out, table.source());
    out += ",\"rows\":";
    out += std::to_string(table.rowCount());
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
    out += ']';
    if (hasDictionaryDetails(table.wholeDictionary())) {
        out += ",\"dictionary\":";
        out += dictionaryDetailsJson(table.wholeDictionary());
    }
    out += '}';
    return out;
}

} // namespace lumetra
