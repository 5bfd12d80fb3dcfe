#pragma once

#include "LumetraCore/model/TargetDictionary.h"
#include "LumetraCore/model/Variable.h"

#include <optional>
#include <string>

namespace lumetra {

// How a date, time or date-time column moves into another package's epoch and unit, so that
// the same day and time show there: SPSS counts seconds since 1582-10-14 00:00, Stata days
// (%td) or milliseconds (%tc) since 1960-01-01, SAS days or seconds since 1960-01-01.
struct DateConversion {
    enum class Rule {
        linear,       // target = (source + shift) × multiplier ÷ divisor
        stataWeek,    // Stata's 52 weeks a year, to the week's first day
        stataMonth,   // months since 1960, to the month's first day
        stataQuarter, // quarters, to the quarter's first day
        stataHalf,    // half-years, to the half's first day
    };
    Rule rule = Rule::linear;
    double shift = 0;
    double multiplier = 1;
    double divisor = 1;
    // The target's display format, and the unit it counts in, for the conversion report.
    std::string format;
    std::string unit;

    double apply(double value) const;

    friend bool operator==(const DateConversion&, const DateConversion&) = default;
};

// The package a variable comes from, as its display format and family tell.
SourcePackage sourcePackage(const Variable& variable);

// A file of the package, whose dates count as the package's do.
StatisticalFormat formatOfPackage(SourcePackage package);

// The conversion of a variable with a date display into the format's package; nothing when its
// values stay as they are (not a date, a Stata year, or already in the target's package).
std::optional<DateConversion> dateConversion(const Variable& variable, StatisticalFormat format);

} // namespace lumetra
