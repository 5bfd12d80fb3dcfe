#include "LumetraCore/export/ExportFormatModule.h"

#include "LumetraCore/export/DelimitedWriter.h"
#include "LumetraCore/export/JsonDocumentWriter.h"
#include "LumetraCore/export/WorkbookWriter.h"

#include <array>

namespace lumetra {

namespace {

constexpr std::array<ExportFormatModule, allTableFormats.size()> modules = {{
    {TableFormat::csv, "csv", true, &writeCommaSeparated},
    {TableFormat::tsv, "tsv", true, &writeTabSeparated},
    {TableFormat::json, "json", true, &writeJsonDocument},
    {TableFormat::xlsx, "xlsx", false, &writeWorkbook},
}};

// The table is looked up by the enumeration's value.
static_assert([] {
    for (std::size_t i = 0; i < modules.size(); ++i) {
        if (static_cast<std::size_t>(modules[i].format) != i) {
            return false;
        }
    }
    return true;
}());

} // namespace

const ExportFormatModule& exportFormatModule(TableFormat format) {
    return modules.at(static_cast<std::size_t>(format));
}

} // namespace lumetra
