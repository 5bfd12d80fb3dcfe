#include "cli/ConvertCommand.h"

#include "OrvoKit/SystemError.h"
#include "cli/UsageError.h"

#include <algorithm>
#include <cctype>

namespace lumetra::cli {

TableFormat outputFormat(const std::filesystem::path& output,
                         const std::optional<std::string>& requested) {
    if (requested) {
        if (auto format = tableFormatFromRawValue(*requested)) {
            return *format;
        }
        throw UsageError("Unknown format \u201C" + *requested +
                         "\u201D; choose csv, tsv, json, xlsx, sav, zsav or dta.");
    }
    std::string extension = output.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (!extension.empty()) {
        if (auto format = tableFormatFromRawValue(extension.substr(1))) {
            return *format;
        }
    }
    throw UsageError("Cannot tell the format of " + orvo::quotedFileName(output) +
                     " from its name; add --to csv, tsv, json, xlsx, sav, zsav or dta.");
}

} // namespace lumetra::cli
