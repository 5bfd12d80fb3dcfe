/*
 * Picks a Parquet type for each exported variable, converts its cells one at a time and tells what
 * the conversion lost. planParquet comes first and fixes the schema and one ParquetColumn per
 * variable. Each cell then goes through add, which sorts missing values from real ones and hands
 * numbers to addNumber. The columns count codes and losses as they go, so parquetReport and
 * missingCodesJson are complete only after the last row. One call of add puts exactly one entry
 * into each chunk it is given, which keeps a variable and its missing codes on the same row.
 */
#include "LumetraCore/export/ParquetColumns.h"

#include "LumetraCore/model/DateText.h"
#include "LumetraCore/model/JsonWriter.h"
#include "LumetraCore/model/NumberText.h"

#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <set>

namespace lumetra {

namespace {

using parquet::LogicalType;
using parquet::PhysicalType;

// SPSS's calendar begins 141,428 days before 1970, Stata's and SAS's 3,653 days.
constexpr std::int64_t spssSecondsBefore1970 = 12219379200;
constexpr std::int64_t daysFrom1960To1970 = 3653;
constexpr std::int64_t secondsPerDay = 86400;
constexpr std::int64_t microsPerDay = secondsPerDay * 1000000;

// C++ division rounds toward zero, which would put moments before 1970 on the wrong day: -1 /
// 86400 is 0, while this gives -1, the last day of 1969. Exact multiples have no remainder and are
// left alone.
std::int64_t floorDivide(std::int64_t a, std::int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

// The number as its shortest text shows it, split exactly: whole units (rounded down) and the
// fraction left, so that 13929889500.1 seconds are 13929889500 and 0.1, not a double's
// 0.100000381. Nothing when it is too large for whole units.
std::optional<std::pair<std::int64_t, double>> splitExactly(const CellView& cell) {
    // Only plain decimal notation is split as text; an empty text, an exponent or 40 characters
    // and more fall back to the double.
    std::string_view text = cell.encodedNumber();
    const bool decimal =
        !text.empty() && text.find_first_of("eE") == std::string_view::npos && text.size() < 40;
    if (!decimal) {
        const double value = cell.number();
        const double whole = std::floor(value);
        // The negated comparison also catches NaN, for which < is false, along with infinity.
        // Below 9.0e15, just under 2^53, a double still holds each whole number exactly and the
        // cast cannot overflow.
        if (!(std::fabs(whole) < 9.0e15)) {
            return std::nullopt;
        }
        return std::pair{static_cast<std::int64_t>(whole), value - whole};
    }
    const bool negative = text.front() == '-';
    text.remove_prefix(negative ? 1 : 0);
    const std::size_t point = std::min(text.find('.'), text.size());
    std::int64_t whole = 0;
    const auto parsed = std::from_chars(text.data(), text.data() + point, whole);
    // The digits must reach right up to the point: a stray character or a number beyond 64 bits
    // gives nothing rather than a part of it.
    if (parsed.ec != std::errc() || parsed.ptr != text.data() + point) {
        return std::nullopt;
    }
    double fraction = 0;
    if (point < text.size()) {
        std::string digits(1, '0');
        digits.append(text.substr(point));
        std::from_chars(digits.data(), digits.data() + digits.size(), fraction);
    }
    // The sign was cut off above, so rounding down happens here: -1.25 was read as 1 and 0.25 and
    // becomes -2 and 0.75, which still add up to -1.25.
    if (negative) {
        whole = -whole - (fraction > 0 ? 1 : 0);
        fraction = fraction > 0 ? 1 - fraction : 0;
    }
    return std::pair{whole, fraction};
}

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
    // Stata puts its letter after the width, so a letter in front, as in %td, rules the format
    // out, and %9.2f fails on its ending.
    if (stata) {
        // %9.0f, %10.0fc: a width, ".0", then f.
        const std::size_t dot = size.find('.');
        return letters == 0 && dot != std::string_view::npos &&
               (size.substr(dot) == ".0f" || size.substr(dot) == ".0fc");
    }
    // The empty type is a bare width such as SAS's 8.; the whole type must match, so DATE9 does
    // not pass for a number format.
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
    // Stata's weeks, months, quarters and half-years: their first day, as SPSS's seconds.
    std::optional<DateConversion> period = {};
    bool timeOfDay = false;
    TemporalScale scale = {};
};

// A date, date-time or time variable's Parquet type, and the unit and epoch its values count in.
std::optional<Temporal> temporalOf(const Variable& variable) {
    using Kind = DateDisplay::Kind;
    const DateDisplay display = dateDisplayOf(variable.format, variable.formatFamily);
    const TemporalScale spss = {1000000, secondsPerDay, spssSecondsBefore1970};
    // Times count from midnight, so there is no epoch to subtract.
    const TemporalScale seconds = {1000000, secondsPerDay, 0};
    const TemporalScale sasSeconds = {1000000, secondsPerDay, daysFrom1960To1970 * secondsPerDay};
    // The unit is the day itself, so dividing by unitsPerDay changes nothing and 3653 becomes day
    // 0, the first of January 1970.
    const TemporalScale days = {1000000, 1, daysFrom1960To1970};
    switch (display.kind) {
    case Kind::spssDate:
    case Kind::spssQuarter:
    case Kind::spssMonth:
    case Kind::spssWeek:
        return Temporal{ParquetValue::date, {}, false, spss};
    case Kind::spssDateTime:
        return Temporal{ParquetValue::timestamp, {}, false, spss};
    case Kind::spssTime:
    case Kind::spssDayTime:
    case Kind::sasTime:
        return Temporal{ParquetValue::time, {}, false, seconds};
    case Kind::sasTimeOfDay:
        return Temporal{ParquetValue::time, {}, true, seconds};
    case Kind::sasDate:
    case Kind::stataDay:
        return Temporal{ParquetValue::date, {}, false, days};
    case Kind::sasDateTime:
        return Temporal{ParquetValue::timestamp, {}, false, sasSeconds};
    case Kind::stataClock:
    case Kind::stataLeapClock:
        // A %tc value is a moment whatever its display: one shown as %tcHH:MM:SS still counts
        // milliseconds from 1960, and as a Parquet TIME every day but the first would be lost.
        return Temporal{
            ParquetValue::timestamp, {}, false, {1000, 86400000, daysFrom1960To1970 * 86400000}};
    case Kind::stataWeek:
    case Kind::stataMonth:
    case Kind::stataQuarter:
    case Kind::stataHalf:
        // Months, quarters and the like are uneven in days, so no scale fits them: the conversion
        // turns each into SPSS's seconds first, and the SPSS scale applies to its result.
        return Temporal{ParquetValue::date, dateConversion(variable, StatisticalFormat::sav), false,
                        spss};
    default:
        return std::nullopt; // a Stata year, or no date at all
    }
}

// The order of the tests decides. Shown labels win even over a date, and a date is settled before
// whole numbers because its counts are often whole too. An integer type needs both a non-zero
// wholeBits and a format without decimals, so F8.2 stays float64 even if its values are all whole.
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

// The physical type must match what add and addNumber put into the chunk for the same value:
// addInt32 for a date, addInt64 for a timestamp or time, addText for both kinds of text.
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

// Keeps a reference to the variable, which must therefore outlive the column.
ParquetColumn::ParquetColumn(const Variable& variable, std::size_t tableColumn, ParquetValue value,
                             bool showsLabels)
    : variable(variable), column(tableColumn), kind(value),
      declaresMissing(!variable.ranges.empty()) {
    if (kind == ParquetValue::date || kind == ParquetValue::timestamp ||
        kind == ParquetValue::time) {
        if (std::optional<Temporal> temporal = temporalOf(variable)) {
            period = std::move(temporal->period);
            timeOfDay = temporal->timeOfDay;
            scale = temporal->scale;
        }
    }
    // addNumber uses the presenter without testing it in the labelText case, so it has to be set
    // for that kind.
    if (kind == ParquetValue::labelText) {
        presenter.emplace(variable, Presentation{.valueLabels = showsLabels});
    }
}

// Records a value the main column cannot show: null there, one more in the code's count, and its
// text in the code column. Both chunks get their entry here, so a caller must add nothing else for
// the cell.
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
        // The plain missing value has no code worth keeping: it is null in both columns and enters
        // no count.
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
    // Comes before the text and number branches because a declared missing value can be either,
    // and a -9 would otherwise be written as data. Without declared ranges the conversion to a
    // Cell is skipped.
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
    // For dates and times this entry has to wait: only the range checks below tell whether it is
    // null or the value's code, and adding one here would give the row two.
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
    // The integer casts make no check of their own: planParquet chooses these types only where the
    // table's wholeNumberBits has a non-zero entry for the variable.
    case ParquetValue::int32:
        chunk.addInt32(static_cast<std::int32_t>(cell.number()));
        return;
    case ParquetValue::int64:
        chunk.addInt64(static_cast<std::int64_t>(cell.number()));
        return;
    case ParquetValue::date: {
        std::optional<std::pair<std::int64_t, double>> split;
        if (period) {
            // A period's first day, a whole day of SPSS's seconds.
            split = std::pair{static_cast<std::int64_t>(period->apply(cell.number())), 0.0};
        } else {
            split = splitExactly(cell);
        }
        // 2^52 keeps the subtraction far from overflow. In seconds it is still some 52 billion
        // days, so the day needs its own check against 32 bits below.
        if (!split || std::llabs(split->first) > (std::int64_t{1} << 52)) {
            beyondType();
            return;
        }
        // SPSS's 13929889500 less 12219379200 is 1710510300 seconds after 1970. Divided by 86400
        // that is day 19797, 15 March 2024, with 49500 seconds (13:45) left over, which then
        // counts as a dropped time of day.
        const std::int64_t units = split->first - scale.unitsBefore1970;
        const std::int64_t day = floorDivide(units, scale.unitsPerDay);
        if (day < INT32_MIN || day > INT32_MAX) {
            beyondType();
            return;
        }
        if (units != day * scale.unitsPerDay || split->second != 0) {
            ++dayTimesDropped;
        }
        if (codeChunk != nullptr) {
            codeChunk->addNull();
        }
        chunk.addInt32(static_cast<std::int32_t>(day));
        return;
    }
    case ParquetValue::timestamp: {
        const std::optional<std::pair<std::int64_t, double>> split = splitExactly(cell);
        // Halving the limit leaves room to subtract the epoch before multiplying: in seconds the
        // bound is about 4.6e12, while SPSS's epoch takes 1.2e10.
        const std::int64_t limit = INT64_MAX / scale.microsPerUnit - 1;
        if (!split || std::llabs(split->first) >= limit / 2) {
            beyondType();
            return;
        }
        if (codeChunk != nullptr) {
            codeChunk->addNull();
        }
        // The fraction is rounded by itself and then added: 13929889500.1 gives 1710510300000000 +
        // 100000. One that rounds up to a full unit carries into the next.
        chunk.addInt64((split->first - scale.unitsBefore1970) * scale.microsPerUnit +
                       std::llround(split->second * static_cast<double>(scale.microsPerUnit)));
        return;
    }
    case ParquetValue::time: {
        std::optional<std::pair<std::int64_t, double>> split = splitExactly(cell);
        // A time of day wraps: 90000 seconds become 3600, and -3600 become 82800. Other times are
        // left as they are, so 90000 fails the range check below.
        if (split && timeOfDay) {
            split->first = split->first - floorDivide(split->first, secondsPerDay) * secondsPerDay;
        }
        const std::int64_t limit = INT64_MAX / scale.microsPerUnit - 1;
        // -1 stands for a number that could not be split or is too large, so it fails the same
        // check as a real negative. That check sees the rounded value: 86399.9999999 seconds round
        // to a full day and are out of range.
        const std::int64_t micros =
            split && std::llabs(split->first) < limit / 2
                ? split->first * scale.microsPerUnit +
                      std::llround(split->second * static_cast<double>(scale.microsPerUnit))
                : -1;
        if (micros < 0 || micros >= microsPerDay) {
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

// Works in two passes, first the variables and then the code columns, so that columns[i],
// codeColumns[i] and schema[i] belong together. parquetReport and missingCodesJson look names up
// by that shared index.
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
        // A numeric variable gets a code column even without declared ranges, since tagged missing
        // values and numbers beyond its type turn up only as the cells are read.
        if (variable.ranges.empty() && !variable.isNumeric()) {
            continue; // a text without user-missing values has no codes
        }
        std::string name = variable.name + "_missing";
        // With q1_missing and q1_missing_2 both taken, q1 gets q1_missing_3. The name is then
        // reserved, so no later code column can take it.
        for (int number = 2; names.contains(name); ++number) {
            name = variable.name + "_missing_" + std::to_string(number);
        }
        names.insert(name);
        // Read before the push, while the size is still the index the new entry will have.
        plan.codeColumns[i] = static_cast<int>(plan.schema.size());
        parquet::ColumnSchema codes = schemaOf(name, ParquetValue::text);
        codes.metadata.emplace_back("missing codes of", variable.name);
        plan.schema.push_back(std::move(codes));
    }
    return plan;
}

// Reads the counters that add has raised. A change counted in cells carries true and its count;
// one that concerns a whole column or the file carries false and 0.
ConversionReport parquetReport(const ExportColumns& columns, const ParquetPlan& plan) {
    ConversionReport report;
    const DataTable& table = columns.table();
    std::size_t labelled = 0;
    std::size_t laidOut = 0;
    for (const ParquetColumn& column : plan.columns) {
        const Variable& variable = table.variables()[column.tableColumn()];
        // With labelText the labels stand in the cells themselves, so there is nothing to report.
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
        if (column.timesOfDayDropped() > 0) {
            report.changes.push_back(
                {variable.name,
                 "dates that hold a time of day are written as their day: a Parquet DATE has "
                 "no time",
                 true, static_cast<std::uint64_t>(column.timesOfDayDropped())});
        }
        if (column.writesPeriodsAsDays()) {
            report.changes.push_back({variable.name,
                                      "Stata\u2019s weeks, months, quarters or half-years are "
                                      "written as the first day of each (a Parquet DATE)",
                                      false, 0});
        }
        // The pointer difference is the column's index in the vector. The code column is mentioned
        // only when its usual name was taken and it got a number.
        if (const int codes = plan.codeColumns[&column - plan.columns.data()]; codes >= 0) {
            const std::string& name = plan.schema[static_cast<std::size_t>(codes)].name;
            if (name != variable.name + "_missing") {
                report.changes.push_back({variable.name,
                                          "its missing codes are in \u201C" + name +
                                              "\u201D: \u201C" + variable.name +
                                              "_missing\u201D is another variable",
                                          false, 0});
            }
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
        // The labels are the subject, so the verb stays "are" even for one variable.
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
    if (const std::optional<std::size_t> weight = columns.weight()) {
        fileChange("its weight variable \u201C" + table.variables()[*weight].name +
                   "\u201D is written as a plain column: Parquet names no weight");
    }
    if (!table.responseSets().empty()) {
        fileChange("its multiple-response sets are kept in the metadata only: Parquet has none");
    }
    return report;
}

// With no codes at all the result is exactly "{}", which writeParquet compares against to leave
// the entry out.
std::string missingCodesJson(const ParquetPlan& plan) {
    std::string out = "{";
    for (const ParquetColumn& column : plan.columns) {
        if (column.missingCodes().empty()) {
            continue;
        }
        // Anything beyond the opening brace means a variable came before. The loop's position
        // cannot tell, as columns without codes are skipped.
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
