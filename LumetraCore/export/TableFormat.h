#pragma once

#include "LumetraCore/model/StatisticalFormat.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace lumetra {

// The export formats; each raw value is also the output file's extension.
enum class TableFormat { csv, tsv, json, xlsx, parquet, sav, zsav, dta, xpt };

inline constexpr std::array<TableFormat, 9> allTableFormats = {
    TableFormat::csv, TableFormat::tsv,  TableFormat::json, TableFormat::xlsx, TableFormat::parquet,
    TableFormat::sav, TableFormat::zsav, TableFormat::dta,  TableFormat::xpt};

std::string_view rawValue(TableFormat format);
// As menus and messages name it: "CSV" … "XLSX", "SPSS (.sav)", "SPSS compressed (.zsav)",
// "Stata (.dta)", "SAS transport (.xpt)".
std::string_view displayName(TableFormat format);
// As a menu names it, its access key after "&": "&CSV" … "SPSS com&pressed (.zsav)".
std::string_view menuName(TableFormat format);
// Whether the format is a statistical package's own file, written with its whole dictionary,
// and which.
bool isStatisticalFile(TableFormat format);
std::optional<StatisticalFormat> statisticalFormatOf(TableFormat format);
// Every format's raw value, for a sentence: "csv, tsv, json, xlsx, parquet, sav, zsav, dta or
// xpt".
std::string formatChoicesText();
// "CSV, TSV, …, Stata (.dta) or SAS transport (.xpt)": their display names, for sentences.
std::string formatNamesText();
// Exact, case-sensitive: "csv" gives csv, "CSV" gives nothing.
std::optional<TableFormat> tableFormatFromRawValue(std::string_view raw);

} // namespace lumetra
