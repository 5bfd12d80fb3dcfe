/*
 * Answers questions about an export format by looking up its module, so names, extensions and
 * statistical kinds are kept in one place, and builds from them the lists used in sentences.
 */
#include "LumetraCore/export/TableFormat.h"

#include "LumetraCore/export/ExportFormatModule.h"

namespace lumetra {

std::string_view rawValue(TableFormat format) {
    return exportFormatModule(format).extension;
}

std::string_view displayName(TableFormat format) {
    return exportFormatModule(format).displayName;
}

std::string_view menuName(TableFormat format) {
    return exportFormatModule(format).menuName;
}

bool isStatisticalFile(TableFormat format) {
    return exportFormatModule(format).statisticalFormat.has_value();
}

std::optional<StatisticalFormat> statisticalFormatOf(TableFormat format) {
    return exportFormatModule(format).statisticalFormat;
}

namespace {

// Every format's name as `name` gives it, "a, b … or z".
template <typename Name> std::string everyFormat(Name name) {
    std::string text;
    for (std::size_t i = 0; i < allTableFormats.size(); ++i) {
        // No separator before the first name, " or " before the last, ", " before the others:
        // three names would give "a, b or c".
        text += i == 0 ? "" : i + 1 == allTableFormats.size() ? " or " : ", ";
        text += name(allTableFormats[i]);
    }
    return text;
}

} // namespace

std::string formatChoicesText() {
    return everyFormat(rawValue);
}

std::string formatNamesText() {
    return everyFormat(displayName);
}

std::optional<TableFormat> tableFormatFromRawValue(std::string_view raw) {
    // Compares with the same extensions that formatChoicesText lists, so each choice shown is also
    // accepted.
    for (TableFormat format : allTableFormats) {
        if (rawValue(format) == raw) {
            return format;
        }
    }
    return std::nullopt;
}

} // namespace lumetra
