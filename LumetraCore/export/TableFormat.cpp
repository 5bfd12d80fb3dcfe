#include "LumetraCore/export/TableFormat.h"

#include "LumetraCore/export/ExportFormatModule.h"

#include <algorithm>

namespace lumetra {

std::string_view rawValue(TableFormat format) {
    return exportFormatModule(format).extension;
}

std::string_view displayName(TableFormat format) {
    return exportFormatModule(format).displayName;
}

bool isStatisticalFile(TableFormat format) {
    return format == TableFormat::sav || format == TableFormat::zsav || format == TableFormat::dta;
}

std::string upperCaseName(TableFormat format) {
    std::string name(rawValue(format));
    std::transform(name.begin(), name.end(), name.begin(),
                   [](char c) { return static_cast<char>(c - 'a' + 'A'); });
    return name;
}

std::optional<TableFormat> tableFormatFromRawValue(std::string_view raw) {
    for (TableFormat format : allTableFormats) {
        if (rawValue(format) == raw) {
            return format;
        }
    }
    return std::nullopt;
}

} // namespace lumetra
