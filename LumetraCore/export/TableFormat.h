#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace lumetra {

// The export formats; each raw value is also the output file's extension.
enum class TableFormat { csv, tsv, json, xlsx };

inline constexpr std::array<TableFormat, 4> allTableFormats = {
    TableFormat::csv, TableFormat::tsv, TableFormat::json, TableFormat::xlsx};

std::string_view rawValue(TableFormat format);
// "CSV", "TSV", "JSON", "XLSX".
std::string upperCaseName(TableFormat format);
// Exact, case-sensitive: "csv" gives csv, "CSV" gives nothing.
std::optional<TableFormat> tableFormatFromRawValue(std::string_view raw);

} // namespace lumetra
