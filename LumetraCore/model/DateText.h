#pragma once

#include "LumetraCore/model/FormatFamily.h"

#include <optional>
#include <string>
#include <string_view>

namespace lumetra {

// How a number with a date or time display format reads as a date. SPSS keeps dates as seconds
// since 14 October 1582; Stata counts days, milliseconds, weeks, months, quarters or half-years
// since 1960; SAS counts days or seconds since 1960.
struct DateDisplay {
    enum class Kind {
        none, // not a date format: the number stays a number
        spssDate,
        spssQuarter,
        spssMonth,
        spssWeek,
        spssDateTime,
        spssTime,
        spssDayTime,
        stataDay,
        stataClock,
        stataLeapClock, // %tC: milliseconds that count leap seconds
        stataWeek,
        stataMonth,
        stataQuarter,
        stataHalf,
        stataYear,
        sasDate,      // days since 1960-01-01
        sasDateTime,  // seconds since 1960-01-01 00:00
        sasTime,      // seconds since midnight
        sasTimeOfDay, // the time of day of seconds since 1960 (TOD)
    };
    Kind kind = Kind::none;
    // Decimals of the seconds, from an SPSS or SAS format such as DATETIME23.2.
    int decimals = 0;

    bool isDate() const { return kind != Kind::none; }

    friend bool operator==(const DateDisplay&, const DateDisplay&) = default;
};

// The date reading of a variable's display format ("DATE11", "%tdCCYY-NN-DD", "%tc", "%d", and
// for SAS "DATE9.", "DATETIME20.", "TIME8."…); Kind::none for every other format, business
// calendars (%tb) and formats that show a part of a date as a plain number (SPSS's WKDAY and
// MONTH, SAS's DAY, WEEKDAY or QTR).
DateDisplay dateDisplayOf(std::string_view format, FormatFamily family = FormatFamily::spssOrStata);

// Appends the ISO 8601 text of value ("2024-03-15", "2024-03-15 13:45:00", "2024q1",
// "2024m3", "2024w11", "13:45:00") and returns true; returns false, appending nothing, when
// the value is not finite or lies outside the years 1 to 9999 (or before the SPSS calendar
// begins, or is a negative duration), so that the caller keeps the number's own text.
bool appendDateText(double value, DateDisplay display, std::string& out);

// The stored value that shows as `text` under this display, the inverse of appendDateText: an
// ISO date ("2026-05-01"), date and time ("2026-05-01 13:45:00" or with a "T"), a time of day
// or a duration ("13:45", "13:45:00.5"), or the period a Stata format shows ("2024m3",
// "2024q1", "2024w11", "2024h1", "2024"). A date given to a coarser display stands for its
// period (May 2026's month for "%tm"), a date without a time for its midnight. nullopt when
// the text is none of these, or names what the display cannot hold (a date for a duration).
std::optional<double> dateValue(std::string_view text, DateDisplay display);

inline std::optional<std::string> dateText(double value, DateDisplay display) {
    std::string text;
    if (!appendDateText(value, display, text)) {
        return std::nullopt;
    }
    return text;
}

} // namespace lumetra
