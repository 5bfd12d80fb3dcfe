#pragma once

#include "LumetraCore/export/ExportFormatModule.h"

namespace lumetra {

// A JSON export, compact: {"variables":[…],"rows":[[…],…]}. In rows a number is a JSON number,
// a text a string, the system-missing "." null, and any other missing code {"missing":code}.
// Fails before writing anything if the dictionary cannot be encoded, and never writes invalid
// JSON: a number JSON cannot express fails the export with a sentence naming it.
void writeJsonDocument(const ExportJob& job);

} // namespace lumetra
