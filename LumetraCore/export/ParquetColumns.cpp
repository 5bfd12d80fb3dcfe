#include "LumetraCore/export/ParquetColumns.h"

#include "LumetraCore/model/DateText.h"
#include "LumetraCore/model/JsonWriter.h"
#include "LumetraCore/model/NumberText.h"

#include <cctype>
#include <cmath>
#include <set>

namespace lumetra {

namespace {

using parquet::LogicalType;
using parquet::PhysicalType;

// SPSS's calendar begins 141,428 days before 1970.
constexpr double spssSecondsBefore1970 = 12219379200.0;
constexpr double secondsPerDay = 86400.0;

// Whether the variable's display format shows whole numbers: SPSS's F8.0, N5, COMMA10, SAS's
// 8. or F4., Stata's %9.0f, and Stata's integer storage types.
bool showsWholeNumbers(const Variable& variable) {
    if (variable.kind == "Int8" || variable.kind == "Int16" || variable.kind == "Int32") {
        return true;
    }
    std::string_view format = variable.format;
    const bool stata = format.starts_with('%');
    if (stata) {
        format.remove_prefix(1);
        while (!format.empty() && (format.front() == '-' || format.front() == '~')) {
            format.remove_prefix(1);
        }
    }
    std::size_t letters = 0;
    while (letters < format.size() && std::isalpha(static_cast<unsigned char>(format[letters]))) {
        ++letters;
    }
    const std::string_view type = format.substr(0, letters);
    std::string_view size = format.substr(letters);
    if (stata) {
        // %9.0f, %10.0fc: a width, ".0", then f.
        const std::size_t dot = size.find('.');
        return letters == 0 && dot != std::string_view::npos &&
               (size.substr(dot) == ".0f" || size.substr(dot) == ".0fc");
    }
    static const std::set<std::string_view> wholeTypes = {"",    "F",      "N", "COMMA",
                                                          "DOT", "DOLLAR", "Z"};
    if (size.empty() || !std::isdigit(static_cast<unsigned char>(size.front())) ||
        !wholeTypes.contains(type)) {
        return false;
    }
    const std::size_t dot = size.find('.');
    return dot == std::string_view::npos || size.substr(dot) == "." || size.substr(dot) == ".0";
}

struct Temporal {
    ParquetValue value;
    std::optional<DateConversion> toSpss;
    bool timeOfDay = false;
};

// A date, date-time or time variable's Parquet type, and how its values become SPSS's seconds
// since 1582 (Parquet's epochs are reached from there).
std::optional<Temporal> temporalOf(const Variable& variable) {
    using Kind = DateDisplay::Kind;
    const DateDisplay display = dateDisplayOf(variable.format, variable.formatFamily);
    switch (display.kind) {
    case Kind::spssDate:
    case Kind::spssQuarter:
    case Kind::spssMonth:
    case Kind::spssWeek:
        return Temporal{ParquetValue::date, std::nullopt};
    case Kind::spssDateTime:
        return Temporal{ParquetValue::timestamp, std::nullopt};
    case Kind::spssTime:
    case Kind::spssDayTime:
        return Temporal{ParquetValue::time, std::nullopt};
    case Kind::sasTimeOfDay:
        return Temporal{ParquetValue::time, std::nullopt, true};
    default:
        break;
    }
    std::optional<DateConversion> conversion = dateConversion(variable, StatisticalFormat::sav);
    if (!conversion) {
        return std::nullopt; // a Stata year, or no date at all
    }
    const ParquetValue value = conversion->format.starts_with("TIME") ? ParquetValue::time
                               : conversion->format.starts_with("DATETIME")
                                   ? ParquetValue::timestamp
                                   : ParquetValue::date;
    return Temporal{value, std::move(conversion)};
}

ParquetValue valueOf(const Variable& variable, std::uint64_t wholeBits, bool showsLabels,
                     std::optional<Temporal>& temporal) {
    if (!variable.isNumeric()) {
        return ParquetValue::text;
    }
    if (showsLabels && !variable.labels.empty()) {
        return ParquetValue::labelText;
    }
    temporal = temporalOf(variable);
    if (temporal) {
        return temporal->value;
    }
    if (wholeBits != 0 && showsWholeNumbers(variable)) {
        return wholeBits == 32 ? ParquetValue::int32 : ParquetValue::int64;
    }
    return ParquetValue::float64;
}

parquet::ColumnSchema schemaOf(const std::string& name, ParquetValue value) {
    switch (value) {
    case ParquetValue::int32:
        return {name, PhysicalType::int32};
    case ParquetValue::int64:
        return {name, PhysicalType::int64};
    case ParquetValue::date:
        return {name, PhysicalType::int32, LogicalType::date};
    case ParquetValue::timestamp:
        return {name, PhysicalType::int64, LogicalType::timestampMicros};
    case ParquetValue::time:
        return {name, PhysicalType::int64, LogicalType::timeMicros};
    case ParquetValue::text:
    case ParquetValue::labelText:
        return {name, PhysicalType::byteArray, LogicalType::string};
    case ParquetValue::float64:
        break;
    }
    return {name, PhysicalType::float64};
}

std::string plural(std::size_t count, std::string_view one, std::string_view many) {
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

} // namespace

ParquetColumn::ParquetColumn(const Variable& variable, std::size_t tableColumn, ParquetValue value,
                             bool showsLabels)
    : variable(variable), column(tableColumn), kind(value),
      declaresMissing(!variable.ranges.empty()) {
    if (kind == ParquetValue::date || kind == ParquetValue::timestamp ||
        kind == ParquetValue::time) {
        if (std::optional<Temporal> temporal = temporalOf(variable)) {
            toSpss = std::move(temporal->toSpss);
            timeOfDay = temporal->timeOfDay;
        }
    }
    if (kind == ParquetValue::labelText) {
        presenter.emplace(variable, Presentation{.valueLabels = showsLabels});
    }
}

double ParquetColumn::spssSeconds(double value) const {
    return toSpss ? toSpss->apply(value) : value;
}

void ParquetColumn::addCode(std::string_view code, parquet::ColumnChunkBuilder& chunk,
                            parquet::ColumnChunkBuilder* codeChunk) {
    chunk.addNull();
    auto found = codes.find(code);
    if (found == codes.end()) {
        found = codes.emplace(std::string(code), 0).first;
    }
    ++found->second;
    if (codeChunk != nullptr) {
        codeChunk->addText(code);
    }
}

void ParquetColumn::add(const CellView& cell, parquet::ColumnChunkBuilder& chunk,
                        parquet::ColumnChunkBuilder* codeChunk) {
    if (cell.kind == Cell::Case::missing) {
        if (cell.text == "." || cell.text.empty()) {
            chunk.addNull();
            if (codeChunk != nullptr) {
                codeChunk->addNull();
            }
            return;
        }
        ++tagged;
        addCode(cell.text, chunk, codeChunk);
        return;
    }
    if (declaresMissing && variable.isMissing(cell.toCell())) {
        ++userMissing;
        char buffer[maxNumberTextLength];
        addCode(cell.kind == Cell::Case::number ? cell.numberDisplayText(buffer) : cell.text, chunk,
                codeChunk);
        return;
    }
    if (cell.kind == Cell::Case::text) {
        if (codeChunk != nullptr) {
            codeChunk->addNull();
        }
        if (kind == ParquetValue::text) {
            chunk.addText(cell.text);
        } else {
            chunk.addNull();
        }
        return;
    }
    addNumber(cell, chunk, codeChunk);
}

void ParquetColumn::addNumber(const CellView& cell, parquet::ColumnChunkBuilder& chunk,
                              parquet::ColumnChunkBuilder* codeChunk) {
    const bool timeOrDate =
        kind == ParquetValue::date || kind == ParquetValue::time || kind == ParquetValue::timestamp;
    if (codeChunk != nullptr && !timeOrDate) {
        codeChunk->addNull();
    }
    // A value the column's type cannot hold is null there, and kept with the missing codes.
    const auto beyondType = [&] {
        ++outOfRange;
        char buffer[maxNumberTextLength];
        addCode(cell.numberDisplayText(buffer), chunk, codeChunk);
    };
    switch (kind) {
    case ParquetValue::float64:
        chunk.addDouble(cell.number());
        return;
    case ParquetValue::int32:
        chunk.addInt32(static_cast<std::int32_t>(cell.number()));
        return;
    case ParquetValue::int64:
        chunk.addInt64(static_cast<std::int64_t>(cell.number()));
        return;
    case ParquetValue::date: {
        const double days =
            std::floor((spssSeconds(cell.number()) - spssSecondsBefore1970) / secondsPerDay);
        if (std::fabs(days) > 2147483647.0) {
            beyondType();
            return;
        }
        if (codeChunk != nullptr) {
            codeChunk->addNull();
        }
        chunk.addInt32(static_cast<std::int32_t>(days));
        return;
    }
    case ParquetValue::timestamp: {
        const double micros = (spssSeconds(cell.number()) - spssSecondsBefore1970) * 1000000.0;
        if (!(std::fabs(micros) < 9.2e18)) {
            beyondType();
            return;
        }
        if (codeChunk != nullptr) {
            codeChunk->addNull();
        }
        chunk.addInt64(std::llround(micros));
        return;
    }
    case ParquetValue::time: {
        double seconds = cell.number();
        if (timeOfDay) {
            seconds = std::fmod(seconds, secondsPerDay);
            seconds += seconds < 0 ? secondsPerDay : 0;
        } else {
            seconds = spssSeconds(seconds);
        }
        const std::int64_t micros = std::llround(seconds * 1000000.0);
        if (micros < 0 || micros >= 86400LL * 1000000) {
            beyondType();
            return;
        }
        if (codeChunk != nullptr) {
            codeChunk->addNull();
        }
        chunk.addInt64(micros);
        return;
    }
    case ParquetValue::labelText: {
        const std::optional<std::string_view> label = presenter->replacement(cell, scratch);
        char buffer[maxNumberTextLength];
        chunk.addText(label ? *label : cell.numberDisplayText(buffer));
        return;
    }
    case ParquetValue::text:
        chunk.addNull();
        return;
    }
}

ParquetPlan planParquet(const ExportColumns& columns, bool missingCodeColumns) {
    ParquetPlan plan;
    const DataTable& table = columns.table();
    const std::vector<std::uint64_t>& whole = table.wholeNumberBits();
    const bool showsLabels = columns.presentation().valueLabels;
    std::set<std::string> names;
    for (const Variable& variable : columns.variables()) {
        names.insert(variable.name);
    }
    for (const std::size_t index : columns.indices()) {
        const Variable& variable = table.variables()[index];
        std::optional<Temporal> temporal;
        const ParquetValue value =
            valueOf(variable, whole.size() == table.variables().size() ? whole[index] : 0,
                    showsLabels, temporal);
        parquet::ColumnSchema schema = schemaOf(variable.name, value);
        if (!variable.label.empty()) {
            schema.metadata.emplace_back("label", variable.label);
        }
        schema.metadata.emplace_back("format", variable.format);
        plan.schema.push_back(std::move(schema));
        plan.columns.emplace_back(variable, index, value, showsLabels);
        plan.codeColumns.push_back(-1);
    }
    if (!missingCodeColumns) {
        return plan;
    }
    // After the variables, each "<name>_missing" (with "_2"… when that name is taken).
    for (std::size_t i = 0; i < plan.columns.size(); ++i) {
        const Variable& variable = table.variables()[plan.columns[i].tableColumn()];
        if (variable.ranges.empty() && !variable.isNumeric()) {
            continue; // a text without user-missing values has no codes
        }
        std::string name = variable.name + "_missing";
        for (int number = 2; names.contains(name); ++number) {
            name = variable.name + "_missing_" + std::to_string(number);
        }
        names.insert(name);
        plan.codeColumns[i] = static_cast<int>(plan.schema.size());
        parquet::ColumnSchema codes = schemaOf(name, ParquetValue::text);
        codes.metadata.emplace_back("missing codes of", variable.name);
        plan.schema.push_back(std::move(codes));
    }
    return plan;
}

ConversionReport parquetReport(const ExportColumns& columns, const ParquetPlan& plan) {
    ConversionReport report;
    const DataTable& table = columns.table();
    std::size_t labelled = 0;
    std::size_t laidOut = 0;
    for (const ParquetColumn& column : plan.columns) {
        const Variable& variable = table.variables()[column.tableColumn()];
        if (!variable.labels.empty() && column.value() != ParquetValue::labelText) {
            ++labelled;
        }
        if (variable.layout.measure != Measure::unknown) {
            ++laidOut;
        }
        if (column.userMissingCells() > 0) {
            report.changes.push_back(
                {variable.name,
                 "user-missing values are null, their codes kept in the metadata "
                 "(\u201Clumetra.missing\u201D)",
                 true, static_cast<std::uint64_t>(column.userMissingCells())});
        }
        if (column.taggedCells() > 0) {
            report.changes.push_back(
                {variable.name,
                 "special missing values (.a\u2013.z) are null, their codes kept in the metadata "
                 "(\u201Clumetra.missing\u201D)",
                 true, static_cast<std::uint64_t>(column.taggedCells())});
        }
        if (column.timesOutOfRange() > 0) {
            report.changes.push_back(
                {variable.name,
                 column.value() == ParquetValue::time
                     ? "durations of a day or more, or below zero, are null, their values kept "
                       "with the missing codes: a Parquet TIME holds a time of day"
                     : "dates beyond Parquet\u2019s range are null, their values kept with "
                       "the missing codes",
                 true, static_cast<std::uint64_t>(column.timesOutOfRange())});
        }
    }
    const auto fileChange = [&](std::string what) {
        report.changes.push_back({"", std::move(what), false, 0});
    };
    if (labelled > 0) {
        fileChange("the value labels of " + plural(labelled, "variable are", "variables are") +
                   " kept in the metadata (\u201Clumetra.dictionary\u201D) only: Parquet has "
                   "none");
    }
    if (laidOut > 0) {
        fileChange("the measurement levels, widths and alignments of " +
                   plural(laidOut, "variable are", "variables are") +
                   " kept in the metadata only: Parquet has none");
    }
    if (!table.documents().empty()) {
        fileChange("its documents and notes are kept in the metadata only: Parquet has none");
    }
    if (table.fileWeight()) {
        fileChange("its weight variable \u201C" + table.variables()[*table.fileWeight()].name +
                   "\u201D is written as a plain column: Parquet names no weight");
    }
    if (!table.responseSets().empty()) {
        fileChange("its multiple-response sets are kept in the metadata only: Parquet has none");
    }
    return report;
}

std::string missingCodesJson(const ParquetPlan& plan) {
    std::string out = "{";
    for (const ParquetColumn& column : plan.columns) {
        if (column.missingCodes().empty()) {
            continue;
        }
        if (out.size() > 1) {
            out += ',';
        }
        appendJsonString(out, plan.schema[&column - plan.columns.data()].name);
        out += ":{";
        bool first = true;
        for (const auto& [code, count] : column.missingCodes()) {
            out += first ? "" : ",";
            first = false;
            appendJsonString(out, code);
            out += ':';
            out += std::to_string(count);
        }
        out += '}';
    }
    out += '}';
    return out;
}

} // namespace lumetra
