#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace lumetra {

// The statistical files a table can be written as.
enum class StatisticalFormat : std::uint8_t {
    sav,  // SPSS system file, rows bytecode-compressed
    zsav, // SPSS system file, zlib-compressed
    dta,  // Stata 118 (119 past 32,767 variables)
    xpt,  // SAS transport, version 5 or 8
};

// The package a file or a variable comes from.
enum class SourcePackage : std::uint8_t { spss, stata, sas };

// What is known of each: its name (the file's extension, the writer's argument, the report's
// "target") and the package whose file it is. What each can hold is in TargetRules.
struct StatisticalFormatRow {
    StatisticalFormat format;
    std::string_view name;
    std::string_view package;
    SourcePackage packageKind;
};

inline constexpr std::array<StatisticalFormatRow, 4> statisticalFormats = {{
    {StatisticalFormat::sav, "sav", "SPSS", SourcePackage::spss},
    {StatisticalFormat::zsav, "zsav", "SPSS", SourcePackage::spss},
    {StatisticalFormat::dta, "dta", "Stata", SourcePackage::stata},
    {StatisticalFormat::xpt, "xpt", "SAS", SourcePackage::sas},
}};

constexpr const StatisticalFormatRow& statisticalFormatRow(StatisticalFormat format) {
    return statisticalFormats[static_cast<std::size_t>(format)];
}
// "sav", "zsav", "dta", "xpt".
constexpr std::string_view statisticalFormatName(StatisticalFormat format) {
    return statisticalFormatRow(format).name;
}
// "SPSS", "Stata", "SAS".
constexpr std::string_view packageName(StatisticalFormat format) {
    return statisticalFormatRow(format).package;
}
constexpr std::optional<StatisticalFormat> statisticalFormatNamed(std::string_view name) {
    for (const StatisticalFormatRow& row : statisticalFormats) {
        if (row.name == name) {
            return row.format;
        }
    }
    return std::nullopt;
}

// The table is looked up by the enumeration's value.
static_assert([] {
    for (std::size_t i = 0; i < statisticalFormats.size(); ++i) {
        if (static_cast<std::size_t>(statisticalFormats[i].format) != i) {
            return false;
        }
    }
    return true;
}());

} // namespace lumetra
