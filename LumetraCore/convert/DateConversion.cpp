/*
 * Works out how a date, time or period variable is counted and shown in another statistical
 * package, and applies that to single values. dateConversion compares the variable's package with
 * the target's, reads the display kind from its format, and lets toStata, toSpss or toSas choose
 * the shift, scale, display format and unit. DateConversion::apply then moves one number at a time
 * by that recipe. Stata's weeks, months, quarters and half-years do not fit one linear formula, so
 * periodStart first finds their first day by the calendar, in SPSS seconds, and the linear step
 * finishes the move.
 */
#include "LumetraCore/convert/DateConversion.h"

#include "LumetraCore/model/DateText.h"
#include "LumetraCore/model/TargetRules.h"

#include <chrono>
#include <cmath>
#include <string_view>

namespace lumetra {

namespace {

constexpr double secondsPerDay = 86400;
// 1582-10-14 to 1960-01-01.
constexpr double spssEpochDays = 137775;
// 11,903,760,000 seconds, the shift for moments between the two epochs; durations keep a shift of
// zero.
constexpr double spssEpochSeconds = spssEpochDays * secondsPerDay;

using Kind = DateDisplay::Kind;

// Shifting to the target's epoch in the source's unit first, then scaling by whole numbers,
// keeps whole days, seconds and milliseconds exact.
DateConversion linear(double shift, double multiplier, double divisor, std::string format,
                      std::string unit) {
    return {DateConversion::Rule::linear,
            shift,
            multiplier,
            divisor,
            std::move(format),
            std::move(unit)};
}

// periodStart already ends in SPSS seconds, so the linear part changes nothing: shift 0, times 1,
// divided by 1.
DateConversion period(DateConversion::Rule rule, std::string format) {
    return {rule, 0, 1, 1, std::move(format), "seconds since 1582-10-14"};
}

// A Stata period's first day, as SAS counts days.
DateConversion periodAsSasDay(DateConversion::Rule rule) {
    // Takes SPSS seconds back to 1960 and then to days: Stata month 1 starts 137806 days after the
    // SPSS epoch, which comes out as SAS day 31.
    return {rule, -spssEpochSeconds, 1, secondsPerDay, "DATE9", "days since 1960-01-01"};
}

// A Stata %tc format that shows only the time of day ("%tcHH:MM:SS"): a clock, not a moment.
bool isClockFormat(std::string_view format) {
    std::string_view rest = format.substr(format.find("tc") + 2);
    // A bare %tc leaves nothing after the prefix and is a moment. So is a format with other
    // characters, such as the C, Y and D of %tcCCYY-NN-DD. The answer decides whether the epoch
    // shift is applied.
    return !rest.empty() && rest.find_first_not_of("HhMSs.:_-, AaPpm") == std::string_view::npos;
}

double daysSince1960(std::chrono::year_month_day date) {
    using namespace std::chrono;
    return static_cast<double>((sys_days(date) - sys_days(year(1960) / January / 1)).count());
}

// The first day of a period that starts `months` months after January 1960.
double firstDayOfMonth(double months) {
    using namespace std::chrono;
    const auto whole = static_cast<long long>(std::floor(months));
    // Integer division rounds toward zero, so months before 1960 are rounded down by hand to keep
    // the month within 1 to 12: -1 gives year -1 and month 12, December 1959, and -12 gives year
    // -1 and month 1, January 1959.
    const long long yearsAfter = whole >= 0 ? whole / 12 : -((-whole + 11) / 12);
    const auto month = static_cast<unsigned>(whole - yearsAfter * 12 + 1);
    return daysSince1960(year(static_cast<int>(1960 + yearsAfter)) / std::chrono::month(month) / 1);
}

std::optional<DateConversion> toStata(DateDisplay display) {
    const double ms = 1000;
    switch (display.kind) {
    case Kind::spssDate:
    case Kind::spssWeek:
    case Kind::spssQuarter:
        return linear(-spssEpochSeconds, 1, secondsPerDay, "%td", "days since 1960-01-01");
    case Kind::spssMonth:
        return linear(-spssEpochSeconds, 1, secondsPerDay, "%tdMon_CCYY", "days since 1960-01-01");
    case Kind::spssDateTime:
        return linear(-spssEpochSeconds, ms, 1,
                      display.decimals > 0 ? "%tcCCYY-NN-DD_HH:MM:SS.sss" : "%tc",
                      "milliseconds since 1960-01-01");
    case Kind::spssTime:
    case Kind::spssDayTime:
        // A duration has no epoch, so only its unit changes: 90 seconds become 90000 milliseconds.
        return linear(0, ms, 1, "%tcHH:MM:SS", "milliseconds");
    case Kind::sasDate:
        return linear(0, 1, 1, "%td", "days since 1960-01-01");
    case Kind::sasDateTime:
        return linear(0, ms, 1, "%tc", "milliseconds since 1960-01-01");
    case Kind::sasTime:
        return linear(0, ms, 1, "%tcHH:MM:SS", "milliseconds");
    case Kind::sasTimeOfDay:
        return linear(0, ms, 1, "%tcHH:MM:SS", "milliseconds since 1960-01-01");
    default:
        return std::nullopt;
    }
}

std::optional<DateConversion> toSpss(DateDisplay display, std::string_view format) {
    const double ms = 1000;
    const std::string unit = "seconds since 1582-10-14";
    switch (display.kind) {
    case Kind::stataDay:
        return linear(spssEpochDays, secondsPerDay, 1, "DATE11", unit);
    case Kind::stataClock:
    case Kind::stataLeapClock:
        if (isClockFormat(format)) {
            return linear(0, 1, ms, "TIME8", "seconds");
        }
        // The shift is added before the division by 1000, so it has to be in the source's
        // milliseconds.
        return linear(spssEpochSeconds * ms, 1, ms,
                      format.find(".s") != std::string_view::npos ? "DATETIME23.3" : "DATETIME20",
                      unit);
    case Kind::stataWeek:
        return period(DateConversion::Rule::stataWeek, "WKYR10");
    case Kind::stataMonth:
        return period(DateConversion::Rule::stataMonth, "MOYR8");
    case Kind::stataQuarter:
        return period(DateConversion::Rule::stataQuarter, "QYR8");
    case Kind::stataHalf:
        return period(DateConversion::Rule::stataHalf, "DATE11");
    case Kind::sasDate:
        return linear(spssEpochDays, secondsPerDay, 1, "DATE11", unit);
    case Kind::sasDateTime:
    case Kind::sasTimeOfDay:
        // A SAS time of day counts from 1960 as a date-time does, so it takes the same shift and
        // is shown with its date here.
        return linear(spssEpochSeconds, 1, 1,
                      display.decimals > 0 ? "DATETIME23." + std::to_string(display.decimals)
                                           : "DATETIME20",
                      unit);
    case Kind::sasTime:
        return linear(0, 1, 1,
                      display.decimals > 0 ? "TIME11." + std::to_string(display.decimals) : "TIME8",
                      "seconds");
    default:
        return std::nullopt;
    }
}

// SAS counts days (DATE9.) and seconds (DATETIME20., TIME8.) since 1960-01-01, as Stata's %td
// does its days.
std::optional<DateConversion> toSas(DateDisplay display, std::string_view format) {
    const double ms = 1000;
    const std::string days = "days since 1960-01-01";
    const std::string seconds = "seconds since 1960-01-01";
    // DATETIME20. and TIME8. show whole seconds; their fractions need three more places.
    const auto withDecimals = [&](std::string_view whole, std::string_view wide) {
        return display.decimals > 0
                   ? std::string(wide).append(".").append(std::to_string(display.decimals))
                   : std::string(whole);
    };
    switch (display.kind) {
    case Kind::spssDate:
    case Kind::spssWeek:
    case Kind::spssQuarter:
    case Kind::spssMonth:
        return linear(-spssEpochSeconds, 1, secondsPerDay, "DATE9", days);
    case Kind::spssDateTime:
        return linear(-spssEpochSeconds, 1, 1, withDecimals("DATETIME20", "DATETIME23"), seconds);
    case Kind::spssTime:
    case Kind::spssDayTime:
        return linear(0, 1, 1, withDecimals("TIME8", "TIME11"), "seconds");
    case Kind::stataDay:
        return linear(0, 1, 1, "DATE9", days);
    case Kind::stataClock:
    case Kind::stataLeapClock:
        if (isClockFormat(format)) {
            return linear(0, 1, ms, "TIME8", "seconds");
        }
        // Both packages count from 1960, so only the unit changes: 1500 milliseconds become 1.5
        // seconds.
        return linear(0, 1, ms,
                      format.find(".s") != std::string_view::npos ? "DATETIME23.3" : "DATETIME20",
                      seconds);
    case Kind::stataWeek:
        return periodAsSasDay(DateConversion::Rule::stataWeek);
    case Kind::stataMonth:
        return periodAsSasDay(DateConversion::Rule::stataMonth);
    case Kind::stataQuarter:
        return periodAsSasDay(DateConversion::Rule::stataQuarter);
    case Kind::stataHalf:
        return periodAsSasDay(DateConversion::Rule::stataHalf);
    default:
        return std::nullopt;
    }
}

// Gives SPSS seconds at midnight of the period's first day. Flooring puts a fractional number in
// the period it falls in, below zero too.
double periodStart(DateConversion::Rule rule, double value) {
    switch (rule) {
    case DateConversion::Rule::stataWeek: {
        const double week = std::floor(value);
        const double years = std::floor(week / 52);
        // The weeks restart on January 1 of each year, as 52 of them fall short of it. Week 53 is
        // one year and one week on: 366 days to 1961-01-01 plus 7 give day 373, 1961-01-08.
        const double day = firstDayOfMonth(years * 12) + (week - years * 52) * 7;
        return (day + spssEpochDays) * secondsPerDay;
    }
    case DateConversion::Rule::stataMonth:
        return (firstDayOfMonth(value) + spssEpochDays) * secondsPerDay;
    case DateConversion::Rule::stataQuarter:
        // Quarter 5 starts 15 months after January 1960, in April 1961.
        return (firstDayOfMonth(std::floor(value) * 3) + spssEpochDays) * secondsPerDay;
    case DateConversion::Rule::stataHalf:
        return (firstDayOfMonth(std::floor(value) * 6) + spssEpochDays) * secondsPerDay;
    case DateConversion::Rule::linear:
        break;
    }
    return value;
}

} // namespace

double DateConversion::apply(double value) const {
    // A period's first day comes as SPSS counts seconds, then moves like any other value.
    const double start = rule == Rule::linear ? value : periodStart(rule, value);
    // Dividing by a whole number avoids a factor such as 0.001, which a double cannot hold
    // exactly.
    return (start + shift) * multiplier / divisor;
}

SourcePackage sourcePackage(const Variable& variable) {
    // The family settles SAS before the text is looked at. Of the rest, a leading % means Stata,
    // and anything else, an empty format included, counts as SPSS.
    if (variable.formatFamily == FormatFamily::sas) {
        return SourcePackage::sas;
    }
    return variable.format.starts_with('%') ? SourcePackage::stata : SourcePackage::spss;
}

std::optional<DateConversion> dateConversion(const Variable& variable, StatisticalFormat format) {
    if (!variable.isNumeric()) {
        return std::nullopt;
    }
    const SourcePackage from = sourcePackage(variable);
    const SourcePackage to = targetRules(format).package;
    // Within one package the epoch and unit already agree, so even a date column needs no
    // conversion.
    if (from == to) {
        return std::nullopt;
    }
    const DateDisplay display = dateDisplayOf(variable.format, variable.formatFamily);
    switch (to) {
    case SourcePackage::stata:
        return toStata(display);
    case SourcePackage::sas:
        return toSas(display, variable.format);
    case SourcePackage::spss:
        break;
    }
    return toSpss(display, variable.format);
}

StatisticalFormat formatOfPackage(SourcePackage package) {
    switch (package) {
    case SourcePackage::stata:
        return StatisticalFormat::dta;
    case SourcePackage::sas:
        return StatisticalFormat::xpt;
    case SourcePackage::spss:
        break;
    }
    return StatisticalFormat::sav;
}

} // namespace lumetra
