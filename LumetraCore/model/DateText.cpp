/*
 * Converts between the numbers that SPSS, Stata and SAS store for dates and the text a person
 * reads or types. dateDisplayOf sorts a variable's format into a kind and a count of decimals;
 * appendDateText uses that pair to write a number as text, and dateValue uses it to turn typed
 * text back into a number. Both directions pass through day numbers counted from 1970, shifted by
 * the epoch of the program concerned. A value or text that does not fit the kind is refused, by
 * false or nullopt, rather than clamped.
 */
#include "LumetraCore/model/DateText.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace lumetra {

namespace {

using Kind = DateDisplay::Kind;
using namespace std::chrono;

// 64-bit on purpose: the products below, such as days times milliseconds, run far past 32 bits.
constexpr std::int64_t secondsPerDay = 86400;
constexpr std::int64_t millisecondsPerDay = secondsPerDay * 1000;

// Negative for days before 1970. The chrono calendar applies Gregorian rules to all years, so
// differences between two day numbers are exact counts of days.
constexpr std::int64_t dayNumber(year_month_day date) {
    return sys_days(date).time_since_epoch().count();
}

// Day numbers counted from 1970-01-01.
constexpr std::int64_t firstDay = dayNumber(year(1) / January / 1);
// The range stops at year 9999 so that a year always fits the four digits it is padded to.
constexpr std::int64_t lastDay = dayNumber(year(9999) / December / 31);
// Day -141428. SPSS stores seconds from this midnight, so 86400 is 15 October 1582.
constexpr std::int64_t spssEpochDay = dayNumber(year(1582) / October / 14);
// Day -3653. SAS counts from the same day, so its kinds share this constant.
constexpr std::int64_t stataEpochDay = dayNumber(year(1960) / January / 1);

// The midnights right after each leap second so far (the last was at the end of 2016), which
// Stata's %tC milliseconds count and %tc milliseconds do not.
constexpr std::array<year_month_day, 27> leapSecondMidnights = {
    year(1972) / July / 1,    year(1973) / January / 1, year(1974) / January / 1,
    year(1975) / January / 1, year(1976) / January / 1, year(1977) / January / 1,
    year(1978) / January / 1, year(1979) / January / 1, year(1980) / January / 1,
    year(1981) / July / 1,    year(1982) / July / 1,    year(1983) / July / 1,
    year(1985) / July / 1,    year(1988) / January / 1, year(1990) / January / 1,
    year(1991) / January / 1, year(1992) / July / 1,    year(1993) / July / 1,
    year(1994) / July / 1,    year(1996) / January / 1, year(1997) / July / 1,
    year(1999) / January / 1, year(2006) / January / 1, year(2009) / January / 1,
    year(2012) / July / 1,    year(2015) / July / 1,    year(2017) / January / 1,
};

// The width is a minimum, not a limit: with width 2, 7 gives "07" and 125 gives "125". The buffer
// holds the longest 64-bit number with its sign, so the length snprintf returns stays within it as
// long as callers keep widths small.
void appendPadded(std::string& out, std::int64_t number, int width) {
    char digits[24];
    const int length =
        std::snprintf(digits, sizeof digits, "%0*lld", width, static_cast<long long>(number));
    out.append(digits, static_cast<std::size_t>(length));
}

// Inverse of dayNumber. Callers check the range first, since the year must be one that chrono can
// represent.
year_month_day civilDate(std::int64_t day) {
    return year_month_day(sys_days(days(day)));
}

void appendCivilDate(std::string& out, year_month_day date) {
    appendPadded(out, static_cast<int>(date.year()), 4);
    out += '-';
    appendPadded(out, static_cast<unsigned>(date.month()), 2);
    out += '-';
    appendPadded(out, static_cast<unsigned>(date.day()), 2);
}

// "HH:MM:SS" and as many decimals of the second as asked; hours may pass 24 for a duration.
void appendClock(std::string& out, std::int64_t seconds, std::int64_t fraction, int decimals) {
    // Hours are not wrapped at 24, so 90000 seconds give "25:00:00". A caller that wants a time of
    // day must first reduce the seconds to less than one day.
    appendPadded(out, seconds / 3600, 2);
    out += ':';
    appendPadded(out, seconds / 60 % 60, 2);
    out += ':';
    appendPadded(out, seconds % 60, 2);
    if (decimals > 0) {
        out += '.';
        // The fraction is a count of units of the last decimal, so it needs its leading zeros: 5
        // with two decimals is ".05", not ".5".
        appendPadded(out, fraction, decimals);
    }
}

// Exponents here are format decimals, at most 6. That cap keeps seconds times the scale within 64
// bits: the largest duration accepted, just under 1e12 seconds, becomes about 1e18.
std::int64_t powerOfTen(int exponent) {
    std::int64_t result = 1;
    while (exponent-- > 0) {
        result *= 10;
    }
    return result;
}

// A count of periods since 1960 (weeks, months, quarters, halves): "2024w11", "2024m3".
bool appendStataPeriod(std::string& out, double value, int periodsPerYear, char marker) {
    // Floor, not truncation, keeps periods before 1960 in the right year. Month -1 gives year -1
    // and then -1 + 12 + 1 = 12, so "1959m12"; month 770 gives year 64 and 770 - 768 + 1 = 3, so
    // "2024m3".
    const double years = std::floor(value / periodsPerYear);
    // Written as a negated range so that NaN, which fails every comparison, is refused too. The
    // check must come before the casts below, which are undefined for NaN or values too large.
    if (!(years >= 1 - 1960 && years <= 9999 - 1960)) {
        return false;
    }
    const auto period = static_cast<std::int64_t>(std::floor(value));
    const auto wholeYears = static_cast<std::int64_t>(years);
    appendPadded(out, 1960 + wholeYears, 4);
    out += marker;
    appendPadded(out, period - wholeYears * periodsPerYear + 1, 1);
    return true;
}

bool appendStataDay(std::string& out, double value) {
    // A part of a day is dropped downwards: -0.5 becomes day -1, which is 31 December 1959.
    const double day = std::floor(value) + static_cast<double>(stataEpochDay);
    if (!(day >= static_cast<double>(firstDay) && day <= static_cast<double>(lastDay))) {
        return false;
    }
    appendCivilDate(out, civilDate(static_cast<std::int64_t>(day)));
    return true;
}

// Milliseconds since 1960, without leap seconds (%tc) or, for %tC, counting them: a reading
// inside a leap second shows it as 23:59:60.
bool appendStataClock(std::string& out, double value, bool countsLeapSeconds) {
    constexpr double first = static_cast<double>((firstDay - stataEpochDay) * millisecondsPerDay);
    constexpr double end =
        static_cast<double>((lastDay + 1 - stataEpochDay) * millisecondsPerDay) + 27000.0;
    // The extra 27000 milliseconds in end leave room for the 27 leap seconds a %tC value has
    // counted by then. A %tc value that falls in that margin is caught by the day check further
    // down.
    if (!(value >= first && value < end)) {
        return false;
    }
    std::int64_t milliseconds = std::llround(value);
    bool inLeapSecond = false;
    // Walks the leap seconds in order, with counted holding those wholly past. The value is then
    // reduced to the scale without leap seconds, so that the day arithmetic below serves both
    // formats.
    if (countsLeapSeconds) {
        std::int64_t counted = 0;
        for (const year_month_day& midnight : leapSecondMidnights) {
            // Where this leap second begins on the %tC scale: the plain milliseconds up to its
            // midnight plus one second for each earlier leap second. The first begins at 4565
            // days, 394416000000, and midnight of 1 July 1972 itself is 394416001000.
            const std::int64_t leapStart =
                (dayNumber(midnight) - stataEpochDay) * millisecondsPerDay + counted * 1000;
            if (milliseconds < leapStart) {
                break;
            }
            if (milliseconds < leapStart + 1000) {
                inLeapSecond = true;
                // Counted from the day's last ordinary second, and shown as the one after it.
                milliseconds -= counted * 1000 + 1000;
                break;
            }
            ++counted;
        }
        if (!inLeapSecond) {
            milliseconds -= counted * 1000;
        }
    }
    // Integer division truncates towards zero, so negative values need their own branch to round
    // down. Millisecond -1 gives -(0) - 1 = -1, the day before the epoch, and exactly -86400000
    // also gives -1, not -2.
    const std::int64_t day =
        stataEpochDay + (milliseconds >= 0 ? milliseconds / millisecondsPerDay
                                           : -((-milliseconds - 1) / millisecondsPerDay) - 1);
    // Repeated after rounding and the removal of leap seconds, either of which can move a value
    // near the limits.
    if (day < firstDay || day > lastDay) {
        return false;
    }
    // Lies between 0 and 86399999 because day was rounded down, so the clock below has two-digit
    // hours and no negative parts.
    const std::int64_t ofDay = milliseconds - (day - stataEpochDay) * millisecondsPerDay;
    appendCivilDate(out, civilDate(day));
    out += ' ';
    const std::int64_t fraction = ofDay % 1000;
    const std::size_t clockStart = out.size();
    // Milliseconds appear when there are some to show; a whole second has no decimals.
    appendClock(out, ofDay / 1000, fraction, fraction != 0 ? 3 : 0);
    if (inLeapSecond) {
        // Position 6 is where the seconds begin in "HH:MM:SS". Any milliseconds after them stay as
        // they are.
        out.replace(clockStart + 6, 2, "60"); // 23:59:59 becomes 23:59:60
    }
    return true;
}

// Seconds since 14 October 1582, cut to the shown decimals as SPSS shows them (never rounded
// up, which could turn 23:59:59.7 into the next day); false before that day or after 9999.
// A double of seconds since 1582 is exact only to a few microseconds, so 13:44:59.3 is stored
// a hair below; a nudge far smaller than the last shown decimal keeps it from showing as .2.
bool spssSeconds(double value, int decimals, std::int64_t& seconds, std::int64_t& fraction) {
    constexpr double end = static_cast<double>((lastDay + 1 - spssEpochDay) * secondsPerDay);
    // Refuses NaN along with negative values, so the division and remainder below work on numbers
    // that are not negative.
    if (!(value >= 0 && value < end)) {
        return false;
    }
    const std::int64_t scale = powerOfTen(decimals);
    // Works in units of the last shown decimal, so that one floor does the cutting and the whole
    // seconds and the fraction come from the same integer. With two decimals, 12.345 becomes 1234
    // units: 12 seconds and 34 hundredths.
    long double scaled = static_cast<long double>(value) * static_cast<long double>(scale);
    scaled += scaled * 0x1p-46L;
    const auto units = static_cast<std::int64_t>(std::floor(scaled));
    seconds = units / scale;
    fraction = units % scale;
    // The nudge can carry a value just below the end up to it, so the limit is tested again on the
    // whole seconds.
    return seconds < static_cast<std::int64_t>(end);
}

bool appendSpss(std::string& out, double value, DateDisplay display) {
    std::int64_t seconds = 0;
    std::int64_t fraction = 0;
    const bool isDuration = display.kind == Kind::spssTime || display.kind == Kind::spssDayTime;
    // Durations of more than a few million years are not durations anyone measured.
    if (isDuration && !(value < 1e12)) {
        return false;
    }
    // Kinds that show no clock use a scale of 1, whatever decimals their format carries.
    const int decimals = display.kind == Kind::spssDateTime || isDuration ? display.decimals : 0;
    // This check applies to durations as well as dates, so a negative duration is refused.
    if (!spssSeconds(value, decimals, seconds, fraction)) {
        return false;
    }
    if (display.kind == Kind::spssTime) {
        appendClock(out, seconds, fraction, decimals);
        return true;
    }
    // Whole days stand in front of a clock that stays below 24 hours: 93784 seconds show as "1
    // 02:03:04".
    if (display.kind == Kind::spssDayTime) {
        appendPadded(out, seconds / secondsPerDay, 1);
        out += ' ';
        appendClock(out, seconds % secondsPerDay, fraction, decimals);
        return true;
    }
    const year_month_day date = civilDate(spssEpochDay + seconds / secondsPerDay);
    const int year = static_cast<int>(date.year());
    const auto month = static_cast<unsigned>(date.month());
    switch (display.kind) {
    case Kind::spssQuarter:
        appendPadded(out, year, 4);
        out += 'q';
        // Integer division groups the months by three: November gives 10 / 3 + 1 = 4.
        appendPadded(out, (month - 1) / 3 + 1, 1);
        return true;
    case Kind::spssMonth:
        appendPadded(out, year, 4);
        out += 'm';
        appendPadded(out, month, 1);
        return true;
    case Kind::spssWeek: {
        // SPSS weeks begin on 1 January, not on a Monday as ISO weeks do.
        const std::int64_t dayOfYear =
            spssEpochDay + seconds / secondsPerDay - dayNumber(date.year() / January / 1);
        appendPadded(out, year, 4);
        out += 'w';
        // The day of the year counts from 0, so 1 to 7 January are week 1. Day 364, and day 365 in
        // a leap year, fall in a short week 53.
        appendPadded(out, dayOfYear / 7 + 1, 1);
        return true;
    }
    case Kind::spssDateTime:
        appendCivilDate(out, date);
        out += ' ';
        appendClock(out, seconds % secondsPerDay, fraction, decimals);
        return true;
    // What remains here is spssDate. Its different SPSS layouts all come out as one ISO date.
    default:
        appendCivilDate(out, date);
        return true;
    }
}

char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Takes the leading letters as the name, in any case, and matches them whole, so "DATETIME23.2" is
// not mistaken for DATE. The width is skipped and the digits after the point become the decimals.
// A name not in the table gives an empty display.
DateDisplay spssDisplay(std::string_view format) {
    std::size_t letters = 0;
    std::string name;
    while (letters < format.size() && std::isalpha(static_cast<unsigned char>(format[letters]))) {
        name += upper(format[letters++]);
    }
    struct Entry {
        std::string_view name;
        Kind kind;
    };
    static constexpr Entry entries[] = {
        {"DATE", Kind::spssDate},       {"ADATE", Kind::spssDate}, {"EDATE", Kind::spssDate},
        {"JDATE", Kind::spssDate},      {"SDATE", Kind::spssDate}, {"QYR", Kind::spssQuarter},
        {"MOYR", Kind::spssMonth},      {"WKYR", Kind::spssWeek},  {"DATETIME", Kind::spssDateTime},
        {"YMDHMS", Kind::spssDateTime}, {"TIME", Kind::spssTime},  {"DTIME", Kind::spssDayTime},
    };
    for (const Entry& entry : entries) {
        if (entry.name == name) {
            DateDisplay display{entry.kind, 0};
            // The search starts after the letters; a format without a point keeps 0 decimals.
            const std::size_t point = format.find('.', letters);
            if (point != std::string_view::npos) {
                int decimals = 0;
                for (char c : format.substr(point + 1)) {
                    if (c < '0' || c > '9') {
                        break;
                    }
                    decimals = decimals * 10 + (c - '0');
                    // Stopping as soon as the number passes 6 also keeps a long run of digits from
                    // overflowing the int.
                    if (decimals > 6) {
                        break;
                    }
                }
                // Beyond microseconds a double of seconds since 1582 holds no more digits.
                display.decimals = std::min(decimals, 6);
            }
            return display;
        }
    }
    return {};
}

// Expects a format that begins with '%', which dateDisplayOf has checked. Letters after the type
// are ignored, so "%tdDD/NN/CCYY" is still a plain day and shows as an ISO date.
DateDisplay stataDisplay(std::string_view format) {
    std::size_t at = 1; // past the '%'
    // Stata writes a minus here for left alignment; it says nothing about the type.
    if (at < format.size() && format[at] == '-') {
        ++at;
    }
    if (at < format.size() && format[at] == 'd') {
        return {Kind::stataDay, 0}; // the %d of Stata before version 10
    }
    // Both the 't' and the letter after it must be there, so a bare "%t" is no date and the switch
    // below never reads past the end.
    if (at + 1 >= format.size() || format[at] != 't') {
        return {};
    }
    switch (format[at + 1]) {
    case 'd':
        return {Kind::stataDay, 0};
    case 'c':
        return {Kind::stataClock, 0};
    case 'C':
        return {Kind::stataLeapClock, 0};
    case 'w':
        return {Kind::stataWeek, 0};
    case 'm':
        return {Kind::stataMonth, 0};
    case 'q':
        return {Kind::stataQuarter, 0};
    case 'h':
        return {Kind::stataHalf, 0};
    case 'y':
        return {Kind::stataYear, 0};
    default:
        return {}; // %tb business calendars need their calendar file; %tg is generic
    }
}

// The decimals after the point of a format's width ("DATETIME23.2" → 2), at most 6.
int formatDecimals(std::string_view format) {
    const std::size_t point = format.rfind('.');
    int decimals = 0;
    if (point == std::string_view::npos) {
        return 0;
    }
    for (char c : format.substr(point + 1)) {
        // The limit is tested before each digit is added, so the number stays small however many
        // digits follow, and the minimum below brings it to 6.
        if (c < '0' || c > '9' || decimals > 6) {
            break;
        }
        decimals = decimals * 10 + (c - '0');
    }
    return std::min(decimals, 6);
}

// Groups the formats by what the stored number counts, not by how SAS lays it out. MONYY and YYQ
// therefore land among the days and show the full date, while DTMONYY lands among the seconds and
// shows date and time. Decimals are read from the whole format because the name alone is what the
// tables match.
DateDisplay sasDisplay(std::string_view format) {
    const std::string name = sasFormatName(format);
    static constexpr std::string_view days[] = {
        "DATE",    "DDMMYY",   "DDMMYYB", "DDMMYYC", "DDMMYYD",  "DDMMYYN",  "DDMMYYP",  "DDMMYYS",
        "MMDDYY",  "MMDDYYB",  "MMDDYYC", "MMDDYYD", "MMDDYYN",  "MMDDYYP",  "MMDDYYS",  "YYMMDD",
        "YYMMDDB", "YYMMDDC",  "YYMMDDD", "YYMMDDN", "YYMMDDP",  "YYMMDDS",  "MMYY",     "MMYYC",
        "MMYYD",   "MMYYN",    "MMYYP",   "MMYYS",   "YYMM",     "YYMMC",    "YYMMD",    "YYMMN",
        "YYMMP",   "YYMMS",    "MONYY",   "YYMON",   "YYQ",      "YYQC",     "YYQD",     "YYQN",
        "YYQP",    "YYQS",     "YYQR",    "YEAR",    "WEEKDATE", "WEEKDATX", "WORDDATE", "WORDDATX",
        "JULIAN",  "NENGO",    "MINGUO",  "E8601DA", "B8601DA",  "IS8601DA", "EURDFDD",  "EURDFDE",
        "EURDFMY", "EURDFWKX", "NLDATE",  "NLDATEL", "NLDATEM",  "NLDATES",  "NLDATEW",  "DATEJUL",
    };
    static constexpr std::string_view seconds[] = {
        "DATETIME", "DATEAMPM", "DTDATE",  "DTMONYY",  "DTWKDATX", "DTYEAR",  "DTYYQC",
        "E8601DT",  "B8601DT",  "E8601DZ", "B8601DZ",  "E8601DN",  "B8601DN", "IS8601DT",
        "IS8601DZ", "MDYAMPM",  "NLDATM",  "NLDATMAP", "EURDFDT",
    };
    static constexpr std::string_view clock[] = {
        "TIME",    "TIMEAMPM", "HHMM",    "HOUR",     "MMSS",   "E8601TM",
        "B8601TM", "E8601TZ",  "B8601TZ", "IS8601TM", "NLTIME",
    };
    const auto among = [&name](const auto& names) {
        return std::find(std::begin(names), std::end(names), name) != std::end(names);
    };
    if (among(days)) {
        return {Kind::sasDate, 0};
    }
    if (among(seconds)) {
        return {Kind::sasDateTime, formatDecimals(format)};
    }
    if (among(clock)) {
        return {Kind::sasTime, formatDecimals(format)};
    }
    // Kept apart from the other clock formats because its value may be a full date and time, of
    // which the time of day is shown; TIME shows a duration whose hours may pass 24.
    if (name == "TOD") {
        return {Kind::sasTimeOfDay, formatDecimals(format)};
    }
    return {};
}

// Seconds since 1960 (a date and time) or since midnight (a time of day or a duration), cut to
// the shown decimals.
bool appendSasSeconds(std::string& out, double value, DateDisplay display) {
    constexpr double first = static_cast<double>((firstDay - stataEpochDay) * secondsPerDay);
    constexpr double end = static_cast<double>((lastDay + 1 - stataEpochDay) * secondsPerDay);
    const bool isTime = display.kind == Kind::sasTime;
    // A duration may not be negative, while a date and time may lie before 1960. Each range is
    // written so that NaN fails it, and the negation then refuses it.
    if (!(isTime ? value >= 0 && value < 1e12 : value >= first && value < end)) {
        return false;
    }
    const std::int64_t scale = powerOfTen(display.decimals);
    // A nudge far below the last shown decimal, as for SPSS's seconds, keeps 1.3 from showing
    // as 1.2 after its double falls a hair short.
    long double scaled = static_cast<long double>(value) * static_cast<long double>(scale);
    // The absolute value makes the nudge point upwards for negative numbers too, which suits the
    // floor that follows.
    scaled += std::fabs(scaled) * 0x1p-50L;
    const auto units = static_cast<std::int64_t>(std::floor(scaled));
    // Rounds down for negative units so that the fraction never is negative. With one decimal,
    // -1.3 gives -13 units, -2 whole seconds and a fraction of -13 + 20 = 7, shown as 23:59:58.7
    // on 31 December 1959.
    const std::int64_t wholeSeconds = units >= 0 ? units / scale : -((-units - 1) / scale) - 1;
    const std::int64_t fraction = units - wholeSeconds * scale;
    if (isTime) {
        appendClock(out, wholeSeconds, fraction, display.decimals);
        return true;
    }
    if (display.kind == Kind::sasTimeOfDay) {
        // The remainder of a negative number is negative in C++; adding a day and reducing again
        // brings it into 0 to 86399, so -1 becomes 86399, or 23:59:59.
        appendClock(out, (wholeSeconds % secondsPerDay + secondsPerDay) % secondsPerDay, fraction,
                    display.decimals);
        return true;
    }
    const std::int64_t day =
        stataEpochDay + (wholeSeconds >= 0 ? wholeSeconds / secondsPerDay
                                           : -((-wholeSeconds - 1) / secondsPerDay) - 1);
    appendCivilDate(out, civilDate(day));
    out += ' ';
    appendClock(out, wholeSeconds - (day - stataEpochDay) * secondsPerDay, fraction,
                display.decimals);
    return true;
}

} // namespace

DateDisplay dateDisplayOf(std::string_view format, FormatFamily family) {
    if (format.empty()) {
        return {};
    }
    // The family is asked first because SAS and SPSS share names such as DATE and DATETIME but
    // count from different epochs and in different units.
    if (family == FormatFamily::sas) {
        return sasDisplay(format);
    }
    return format.front() == '%' ? stataDisplay(format) : spssDisplay(format);
}

// Adds to what out already holds and returns false when the value has no date in this display.
// Callers can then fall back to the plain number.
bool appendDateText(double value, DateDisplay display, std::string& out) {
    const std::size_t start = out.size();
    bool appended = false;
    switch (display.kind) {
    case Kind::none:
        return false;
    case Kind::stataDay:
    case Kind::sasDate: // the same days since 1960
        appended = appendStataDay(out, value);
        break;
    case Kind::sasDateTime:
    case Kind::sasTime:
    case Kind::sasTimeOfDay:
        appended = appendSasSeconds(out, value, display);
        break;
    case Kind::stataClock:
    case Kind::stataLeapClock:
        appended = appendStataClock(out, value, display.kind == Kind::stataLeapClock);
        break;
    case Kind::stataWeek:
        appended = appendStataPeriod(out, value, 52, 'w');
        break;
    case Kind::stataMonth:
        appended = appendStataPeriod(out, value, 12, 'm');
        break;
    case Kind::stataQuarter:
        appended = appendStataPeriod(out, value, 4, 'q');
        break;
    case Kind::stataHalf:
        appended = appendStataPeriod(out, value, 2, 'h');
        break;
    case Kind::stataYear:
        // The stored number is the year itself, not a count from 1960. NaN fails the first
        // comparison.
        appended = std::floor(value) >= 1 && std::floor(value) <= 9999;
        if (appended) {
            appendPadded(out, static_cast<std::int64_t>(std::floor(value)), 4);
        }
        break;
    // The kinds not named above are the SPSS ones, so a new kind from another program needs its
    // own case here.
    default:
        appended = appendSpss(out, value, display);
        break;
    }
    if (!appended) {
        // Keeps the promise that a refused value leaves out as it was, whichever helper ran.
        out.resize(start);
    }
    return appended;
}

namespace {

// What a typed date or time says: a day (its number from 1970), a time of day in seconds, or a
// period of a Stata calendar.
struct TypedInstant {
    // Empty for a clock on its own and for a period, which is how dateValue tells those from a
    // date.
    std::optional<std::int64_t> day;
    double seconds = 0; // of the day, or of a duration when there is no day
    bool hasTime = false;
    // Stays 0 unless the text names a period or a bare year; with 'y', period keeps its 0.
    char periodMarker = 0; // 'w', 'm', 'q', 'h', or 'y' for a bare year
    std::int64_t periodYear = 0;
    std::int64_t period = 0; // 1-based within the year
};

// Reads exactly count digits and removes them from the front of text. On failure text is
// unchanged, though value may hold a partial result.
bool readDigits(std::string_view& text, std::size_t count, std::int64_t& value) {
    if (text.size() < count) {
        return false;
    }
    value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) {
            return false;
        }
        value = value * 10 + (text[i] - '0');
    }
    text.remove_prefix(count);
    return true;
}

// "HH:MM", "HH:MM:SS" or "HH:MM:SS.fff"; hours of one or more digits, for durations.
bool readClock(std::string_view text, double& seconds) {
    std::size_t hourDigits = 0;
    while (hourDigits < text.size() && std::isdigit(static_cast<unsigned char>(text[hourDigits]))) {
        ++hourDigits;
    }
    std::int64_t hours = 0;
    std::int64_t minutes = 0;
    std::int64_t wholeSeconds = 0;
    // Six digits of hours are the most accepted, which also keeps the products below small.
    if (hourDigits == 0 || hourDigits > 6 || !readDigits(text, hourDigits, hours) || text.empty() ||
        text.front() != ':') {
        return false;
    }
    text.remove_prefix(1);
    if (!readDigits(text, 2, minutes) || minutes > 59) {
        return false;
    }
    double fraction = 0;
    if (!text.empty()) {
        if (text.front() != ':') {
            return false;
        }
        text.remove_prefix(1);
        // 60 is allowed so that a leap second, "23:59:60", can be typed.
        if (!readDigits(text, 2, wholeSeconds) || wholeSeconds > 60) {
            return false;
        }
        if (!text.empty()) {
            // A point needs at least one digit and may have nine; the size counts the point too,
            // hence 10.
            if (text.front() != '.' || text.size() == 1 || text.size() > 10) {
                return false;
            }
            double scale = 0.1;
            for (char c : text.substr(1)) {
                if (!std::isdigit(static_cast<unsigned char>(c))) {
                    return false;
                }
                fraction += (c - '0') * scale;
                scale /= 10;
            }
        }
    }
    seconds = static_cast<double>(hours * 3600 + minutes * 60 + wholeSeconds) + fraction;
    return true;
}

// Accepts a clock alone, a four-digit year, a year with a period, a year and month, or a full date
// with an optional time. The forms are told apart by the character that follows what has been
// read, and text left over at the end makes the whole input fail.
std::optional<TypedInstant> readInstant(std::string_view text) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    TypedInstant instant;
    // A colon without a hyphen means no date is present, so the text must be a clock or duration.
    if (text.find(':') != std::string_view::npos && text.find('-') == std::string_view::npos) {
        if (!readClock(text, instant.seconds)) {
            return std::nullopt;
        }
        instant.hasTime = true;
        return instant;
    }
    std::int64_t yearNumber = 0;
    if (!readDigits(text, 4, yearNumber)) {
        return std::nullopt;
    }
    if (text.empty()) {
        instant.periodMarker = 'y';
        instant.periodYear = yearNumber;
        return instant;
    }
    const char marker = static_cast<char>(std::tolower(static_cast<unsigned char>(text.front())));
    if (marker == 'w' || marker == 'm' || marker == 'q' || marker == 'h') {
        text.remove_prefix(1);
        const int most = marker == 'w' ? 52 : marker == 'm' ? 12 : marker == 'q' ? 4 : 2;
        std::int64_t period = 0;
        // The length check comes first, so readDigits must consume all that is left: "2024m3" and
        // "2024m03" are read alike, while "2024m13" and "2024m3x" are refused.
        if (text.empty() || text.size() > 2 || !readDigits(text, text.size(), period) ||
            period < 1 || period > most) {
            return std::nullopt;
        }
        instant.periodMarker = marker;
        instant.periodYear = yearNumber;
        instant.period = period;
        return instant;
    }
    std::int64_t monthNumber = 0;
    std::int64_t dayNumberInMonth = 1; // "2024-03" is the month's first day
    if (text.front() != '-') {
        return std::nullopt;
    }
    text.remove_prefix(1);
    if (!readDigits(text, 2, monthNumber)) {
        return std::nullopt;
    }
    // A time can follow a full date but not a year and month, because what comes after the month
    // must be a hyphen.
    if (!text.empty()) {
        if (text.front() != '-') {
            return std::nullopt;
        }
        text.remove_prefix(1);
        if (!readDigits(text, 2, dayNumberInMonth)) {
            return std::nullopt;
        }
    }
    const year_month_day date{year(static_cast<int>(yearNumber)),
                              month(static_cast<unsigned>(monthNumber)),
                              day(static_cast<unsigned>(dayNumberInMonth))};
    // Catches days the month does not have, such as 2023-02-30, and a month or day of 0. Year 0 is
    // valid to chrono but lies before firstDay.
    if (!date.ok() || yearNumber < 1) {
        return std::nullopt;
    }
    instant.day = dayNumber(date);
    if (!text.empty()) {
        if (text.front() != ' ' && text.front() != 'T') {
            return std::nullopt;
        }
        // The limit is 86401, not 86400, so that 23:59:60.5, which is 86400.5 seconds, still
        // passes.
        if (!readClock(text.substr(1), instant.seconds) || instant.seconds >= secondsPerDay + 1) {
            return std::nullopt;
        }
        instant.hasTime = true;
    }
    return instant;
}

// The period of a Stata calendar that a day falls in, counted from 1960's first.
std::int64_t stataPeriodOf(std::int64_t dayNumberValue, int periodsPerYear) {
    const year_month_day date = civilDate(dayNumberValue);
    const std::int64_t years = static_cast<int>(date.year()) - 1960;
    const auto monthIndex = static_cast<std::int64_t>(static_cast<unsigned>(date.month())) - 1;
    switch (periodsPerYear) {
    case 52: {
        const std::int64_t dayOfYear = dayNumberValue - dayNumber(date.year() / January / 1);
        // Stata's years have exactly 52 weeks, so the days left over join the last one. For 31
        // December 2024 the day of the year is 365, 365 / 7 is 52, and the minimum makes it 51,
        // the index of week 52.
        return years * 52 + std::min<std::int64_t>(dayOfYear / 7, 51);
    }
    case 12:
        return years * 12 + monthIndex;
    case 4:
        return years * 4 + monthIndex / 3;
    default:
        return years * 2 + monthIndex / 6;
    }
}

// Zero marks a kind that does not count periods, and dateValue tests for it before using the
// number. stataYear is among those, since its value is the year itself.
int periodsPerYearOf(Kind kind) {
    switch (kind) {
    case Kind::stataWeek:
        return 52;
    case Kind::stataMonth:
        return 12;
    case Kind::stataQuarter:
        return 4;
    case Kind::stataHalf:
        return 2;
    default:
        return 0;
    }
}

// Called with a nonzero count, so the default stands for the two halves of a year.
char markerOf(int periodsPerYear) {
    switch (periodsPerYear) {
    case 52:
        return 'w';
    case 12:
        return 'm';
    case 4:
        return 'q';
    default:
        return 'h';
    }
}

// Equality counts, since a leap second ends at the midnight listed: 1 July 1972 has one before it,
// 30 June 1972 none.
std::int64_t leapSecondsBefore(std::int64_t dayNumberValue) {
    std::int64_t count = 0;
    for (const year_month_day& midnight : leapSecondMidnights) {
        if (dayNumber(midnight) <= dayNumberValue) {
            ++count;
        }
    }
    return count;
}

} // namespace

// The reverse of appendDateText: gives the number a variable with this display would store for the
// typed text. Text that is unreadable, or that says more or less than the display can hold, gives
// nullopt, so a caller never gets a silently altered value.
std::optional<double> dateValue(std::string_view text, DateDisplay display) {
    const std::optional<TypedInstant> instant = readInstant(text);
    if (!instant || display.kind == Kind::none) {
        return std::nullopt;
    }
    const int periodsPerYear = periodsPerYearOf(display.kind);
    if (instant->periodMarker != 0) {
        if (display.kind == Kind::stataYear && instant->periodMarker == 'y') {
            return static_cast<double>(instant->periodYear);
        }
        // The marker must match the calendar, so "2024q1" is refused for a monthly variable. For
        // "2024m3" the value is 64 * 12 + 3 - 1 = 770, the minus one because stored periods count
        // from 0.
        if (periodsPerYear != 0 && instant->periodMarker == markerOf(periodsPerYear)) {
            return static_cast<double>((instant->periodYear - 1960) * periodsPerYear +
                                       instant->period - 1);
        }
        return std::nullopt;
    }
    const bool isDuration = display.kind == Kind::spssTime || display.kind == Kind::spssDayTime ||
                            display.kind == Kind::sasTime;
    if (isDuration) {
        // A duration belongs to no day, so a text with a date is refused here.
        if (instant->day) {
            return std::nullopt;
        }
        return instant->seconds;
    }
    if (!instant->day) {
        return std::nullopt; // a time of day alone names no day
    }
    // A display of whole days or longer cannot hold a time within one: refused, not cut off.
    const bool holdsTimes =
        display.kind == Kind::stataClock || display.kind == Kind::stataLeapClock ||
        display.kind == Kind::sasDateTime || display.kind == Kind::sasTimeOfDay ||
        display.kind == Kind::spssDateTime;
    // A midnight time passes, since it loses nothing: "2024-03-05 00:00" is good for a day.
    if (!holdsTimes && instant->seconds != 0) {
        return std::nullopt;
    }
    const std::int64_t dayValue = *instant->day;
    const double secondsOfDay = instant->seconds;
    switch (display.kind) {
    case Kind::stataDay:
    case Kind::sasDate:
        return static_cast<double>(dayValue - stataEpochDay);
    case Kind::stataClock:
        return (static_cast<double>((dayValue - stataEpochDay) * secondsPerDay) + secondsOfDay) *
               1000;
    // Leap seconds before the day are added, one inside the day is not. For 1972-06-30 23:59:60
    // that gives 4564 days plus 86400 seconds, or 394416000000, the very reading appendStataClock
    // shows as 23:59:60.
    case Kind::stataLeapClock:
        return (static_cast<double>((dayValue - stataEpochDay) * secondsPerDay +
                                    leapSecondsBefore(dayValue)) +
                secondsOfDay) *
               1000;
    case Kind::stataYear:
        return static_cast<double>(static_cast<int>(civilDate(dayValue).year()));
    case Kind::sasDateTime:
    case Kind::sasTimeOfDay:
        return static_cast<double>((dayValue - stataEpochDay) * secondsPerDay) + secondsOfDay;
    default:
        // A full date is also accepted for a period and gives the period it falls in: 2024-03-15
        // is month 770.
        if (periodsPerYear != 0) {
            return static_cast<double>(stataPeriodOf(dayValue, periodsPerYear));
        }
        // Every SPSS date format keeps seconds since the start of its calendar.
        if (dayValue < spssEpochDay) {
            return std::nullopt;
        }
        return static_cast<double>((dayValue - spssEpochDay) * secondsPerDay) + secondsOfDay;
    }
}

} // namespace lumetra
