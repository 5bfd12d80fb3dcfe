#include "cli/ConvertCommand.h"

#include "OrvoKit/SystemError.h"
#include "cli/UsageError.h"

#include <algorithm>
#include <cctype>

namespace lumetra::cli {

TableFormat outputFormat(const std::filesystem::path& output,
                         const std::optional<std::string>& requested) {
    std::string extension = output.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::optional<TableFormat> named;
    if (!extension.empty()) {
        named = tableFormatFromRawValue(extension.substr(1));
    }
    if (requested) {
        const auto format = tableFormatFromRawValue(*requested);
        if (!format) {
            throw UsageError("Unknown format \u201C" + *requested +
                             "\u201D; choose csv, tsv, json, xlsx, sav, zsav or dta.");
        }
        // A file whose name says another format would be opened as that one, and fail.
        if (named.has_value() && named.value() != format.value()) {
            throw UsageError("The name " + orvo::quotedFileName(output) + " says " +
                             std::string(displayName(*named)) + ", but --to asks for " +
                             std::string(displayName(*format)) +
                             "; name the file for the format it holds.");
        }
        return *format;
    }
    if (named) {
        return *named;
    }
    throw UsageError("Cannot tell the format of " + orvo::quotedFileName(output) +
                     " from its name; add --to csv, tsv, json, xlsx, sav, zsav or dta.");
}

} // namespace lumetra::cli
