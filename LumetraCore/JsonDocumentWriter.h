#pragma once

#include "LumetraCore/DataTable.h"
#include "LumetraCore/TableExport.h"
#include "LumetraCore/TextSink.h"

namespace lumetra {

// The body of a JSON export, compact: {"variables":[…],"rows":[[…],…]}. In rows a number is a
// JSON number, a text a string, the system-missing "." null, and any other missing code
// {"missing":code}. Fails before writing anything if the dictionary cannot be encoded, and never
// writes invalid JSON: a number JSON cannot express fails the export with a sentence naming it.
void writeJsonDocument(const DataTable& table, TextSink& sink, const ExportProgress& progress);

} // namespace lumetra
