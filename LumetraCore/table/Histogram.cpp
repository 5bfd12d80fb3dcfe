#include "LumetraCore/table/Histogram.h"

#include "LumetraCore/model/NumberText.h"
#include "LumetraCore/table/SummaryAccumulator.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numeric>

namespace lumetra {

namespace {

using namespace std::chrono;

double weightAt(const std::vector<double>& weights, std::size_t i) {
    return weights.empty() ? 1.0 : weights[i];
}

// Fills each bin with the values in [its lower edge, the next bin's), the last bin taking
// everything from its lower edge on, the first everything below it. Bins of one width (width
// > 0) are found by division, put right by their edges; calendar bins by a search.
void fill(std::vector<DistributionBar>& bins, const std::vector<double>& values,
          const std::vector<double>& weights, double width = 0) {
    std::vector<double> lowers;
    lowers.reserve(bins.size());
    for (const DistributionBar& bin : bins) {
        lowers.push_back(bin.lower);
    }
    const std::size_t last = bins.size() - 1;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const double x = values[i];
        std::size_t at = 0;
        if (width > 0) {
            const double guess = std::floor((x - lowers[0]) / width);
            at = guess <= 0                           ? 0
                 : guess >= static_cast<double>(last) ? last
                                                      : static_cast<std::size_t>(guess);
            while (at > 0 && x < lowers[at]) {
                --at;
            }
            while (at < last && x >= lowers[at + 1]) {
                ++at;
            }
        } else {
            const auto after = std::upper_bound(lowers.begin() + 1, lowers.end(), x);
            at = static_cast<std::size_t>(after - lowers.begin()) - 1;
        }
        DistributionBar& bin = bins[at];
        const double weight = weightAt(weights, i);
        if (weights.empty() || weight > 0) {
            ++bin.rows; // a row without a usable weight stands in no bar
        }
        bin.amount += weight;
    }
}

// An edge of a bin of this width, rounded to the width's own digits: 3 × 0.1 is 0.3, not
// 0.30000000000000004, so that edges read as a person would write them.
double roundedEdge(double index, double width) {
    const double edge = index * width;
    const int digits = std::clamp(1 - static_cast<int>(std::floor(std::log10(width))), 0, 15);
    const double scale = std::pow(10.0, digits);
    const double rounded = std::round(edge * scale) / scale;
    return std::isfinite(rounded) ? rounded : edge;
}

// "2026-04-07", "2026-04": a date's digits, zero-padded.
std::string paddedDate(int year, unsigned month, unsigned day = 0) {
    char text[32];
    if (day == 0) {
        std::snprintf(text, sizeof text, "%04d-%02u", year, month);
    } else {
        std::snprintf(text, sizeof text, "%04d-%02u-%02u", year, month, day);
    }
    return text;
}

std::string rangeName(double lower, double upper) {
    return numberText(lower) + " \u2013 " + numberText(upper);
}

// How a date display's stored numbers map onto days: stored = (day - epochDay) * perDay, days
// counted from 1970-01-01.
struct DayScale {
    double epochDay = 0;
    double perDay = 1;
};

std::optional<DayScale> dayScaleOf(DateDisplay dates) {
    using Kind = DateDisplay::Kind;
    const double spssEpoch = sys_days(year(1582) / October / 14).time_since_epoch().count();
    const double epoch1960 = sys_days(year(1960) / January / 1).time_since_epoch().count();
    switch (dates.kind) {
    case Kind::spssDate:
    case Kind::spssDateTime:
        return DayScale{spssEpoch, 86400};
    case Kind::stataDay:
    case Kind::sasDate:
        return DayScale{epoch1960, 1};
    case Kind::stataClock:
    case Kind::stataLeapClock:
        return DayScale{epoch1960, 86400000};
    case Kind::sasDateTime:
        return DayScale{epoch1960, 86400};
    default:
        return std::nullopt; // periods, times and durations are binned as the numbers they are
    }
}

// Calendar bins from the first value's day, month or year to the last one's.
std::optional<Histogram> calendarHistogram(const std::vector<double>& values,
                                           const std::vector<double>& weights, double lowestValue,
                                           double highestValue, DayScale scale) {
    const auto dayOf = [&](double stored) {
        return stored / scale.perDay + scale.epochDay;
    };
    const auto storedOf = [&](sys_days day) {
        return (static_cast<double>(day.time_since_epoch().count()) - scale.epochDay) *
               scale.perDay;
    };
    const double first = std::floor(dayOf(lowestValue));
    const double last = std::floor(dayOf(highestValue));
    // Years 1 to 9999, as the dates show; beyond, the numbers are binned as numbers.
    const double lowest = sys_days(year(1) / January / 1).time_since_epoch().count();
    const double highest = sys_days(year(9999) / December / 31).time_since_epoch().count();
    if (!(first >= lowest && last <= highest)) {
        return std::nullopt;
    }
    const sys_days firstDay{days(static_cast<int>(first))};
    const sys_days lastDay{days(static_cast<int>(last))};
    const year_month_day from{firstDay};
    const year_month_day to{lastDay};
    const int firstMonth =
        static_cast<int>(from.year()) * 12 + static_cast<int>(unsigned(from.month())) - 1;
    const int lastMonth =
        static_cast<int>(to.year()) * 12 + static_cast<int>(unsigned(to.month())) - 1;
    const int months = lastMonth - firstMonth + 1;
    const int years = static_cast<int>(to.year()) - static_cast<int>(from.year()) + 1;

    Histogram histogram;
    const auto addBin = [&](sys_days start, std::string name) {
        DistributionBar bin;
        bin.lower = storedOf(start);
        bin.name = std::move(name);
        histogram.bins.push_back(std::move(bin));
    };
    const double spanDays = last - first + 1;
    if (spanDays <= static_cast<double>(maxHistogramBins)) {
        histogram.binning = Distribution::Binning::days;
        histogram.width = 1;
        for (sys_days day = firstDay; day <= lastDay; day += days(1)) {
            const year_month_day date{day};
            addBin(day, paddedDate(int(date.year()), unsigned(date.month()), unsigned(date.day())));
        }
    } else if (spanDays <= 7.0 * 30) {
        histogram.binning = Distribution::Binning::weeks;
        histogram.width = 7;
        // sys_days counts from a Thursday (1970-01-01): Monday is three days later.
        const sys_days monday = firstDay - days((firstDay.time_since_epoch().count() + 3) % 7);
        for (sys_days day = monday; day <= lastDay; day += days(7)) {
            const year_month_day date{day};
            addBin(day, paddedDate(int(date.year()), unsigned(date.month()), unsigned(date.day())));
        }
    } else if (months <= 48) {
        histogram.binning = Distribution::Binning::months;
        histogram.width = months <= 24 ? 1 : 3;
        const int step = static_cast<int>(histogram.width);
        for (int month = firstMonth - firstMonth % step; month <= lastMonth; month += step) {
            const year_month start{year(month / 12), std::chrono::month(unsigned(month % 12 + 1))};
            addBin(sys_days(start / 1), paddedDate(month / 12, unsigned(month % 12 + 1)));
        }
    } else {
        histogram.binning = Distribution::Binning::years;
        int step = 1;
        for (const int candidate : {1, 2, 5, 10, 20, 25, 50, 100, 200, 250, 500, 1000, 2000}) {
            step = candidate;
            if (years / candidate + 1 <= 40) {
                break;
            }
        }
        histogram.width = step;
        const int firstYear = static_cast<int>(from.year());
        const int lastYear = static_cast<int>(to.year());
        for (int startYear = firstYear - ((firstYear % step) + step) % step; startYear <= lastYear;
             startYear += step) {
            const std::string name = step == 1 ? std::to_string(startYear)
                                               : std::to_string(startYear) + " \u2013 " +
                                                     std::to_string(startYear + step - 1);
            // Year 0 and below are not dates; the first bin starts where the values do.
            addBin(sys_days(year(std::max(startYear, 1)) / January / 1), name);
        }
    }
    for (std::size_t i = 0; i < histogram.bins.size(); ++i) {
        histogram.bins[i].upper =
            i + 1 < histogram.bins.size() ? histogram.bins[i + 1].lower : highestValue;
    }
    fill(histogram.bins, values, weights);
    return histogram;
}

} // namespace

double niceBinWidth(double raw, bool wholeNumbers) {
    if (wholeNumbers && raw <= 1) {
        return 1;
    }
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double step : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        if (wholeNumbers && step == 2.5 && power < 10) {
            continue; // 2.5 wide bins of whole numbers would hold two or three values by turns
        }
        // A hair of tolerance: raw computed as 0.2 may come out as 0.20000000000000004.
        if (step * power >= raw * (1 - 1e-12)) {
            return step * power;
        }
    }
    return 10 * power;
}

double quantileOf(const std::vector<double>& sorted, const std::vector<double>& weights, double p) {
    if (!weights.empty()) {
        double total = 0;
        for (const double weight : weights) {
            total += weight;
        }
        return weightedQuantile(sorted, weights, total, p);
    }
    const double rank = static_cast<double>(sorted.size() - 1) * p;
    const auto below = static_cast<std::size_t>(std::floor(rank));
    const double share = rank - static_cast<double>(below);
    if (below + 1 >= sorted.size() || share == 0) {
        return sorted[below];
    }
    return (1 - share) * sorted[below] + share * sorted[below + 1];
}

Histogram histogramOf(const std::vector<double>& values, const std::vector<double>& weights,
                      DateDisplay dates, std::optional<double> spread) {
    Histogram histogram;
    if (values.empty()) {
        return histogram;
    }
    const auto [lowestAt, highestAt] = std::minmax_element(values.begin(), values.end());
    const double lowest = *lowestAt;
    const double highest = *highestAt;
    if (lowest == highest) {
        DistributionBar bin;
        bin.lower = bin.upper = lowest;
        bin.name = numberText(lowest);
        if (auto date = dateText(lowest, dates)) {
            bin.name = *date;
        }
        histogram.binning = Distribution::Binning::single;
        histogram.bins.push_back(std::move(bin));
        fill(histogram.bins, values, weights);
        return histogram;
    }
    if (!std::isfinite(highest - lowest)) {
        return histogram; // infinities, or values so far apart their range overflows
    }
    if (auto scale = dayScaleOf(dates)) {
        if (auto calendar = calendarHistogram(values, weights, lowest, highest, *scale)) {
            return std::move(*calendar);
        }
    }
    const bool wholeNumbers =
        std::all_of(values.begin(), values.end(), [](double x) { return x == std::floor(x); });
    if (!spread) {
        std::vector<std::size_t> order(values.size());
        std::iota(order.begin(), order.end(), std::size_t{0});
        std::sort(order.begin(), order.end(),
                  [&](std::size_t a, std::size_t b) { return values[a] < values[b]; });
        std::vector<double> sorted;
        std::vector<double> sortedWeights;
        for (const std::size_t i : order) {
            sorted.push_back(values[i]);
            if (!weights.empty()) {
                sortedWeights.push_back(weights[i]);
            }
        }
        spread = quantileOf(sorted, sortedWeights, 0.75) - quantileOf(sorted, sortedWeights, 0.25);
    }
    const double count = static_cast<double>(values.size());
    double raw = 2 * *spread / std::cbrt(count);
    histogram.binning = Distribution::Binning::freedmanDiaconis;
    if (!(raw > 0) || !std::isfinite(raw)) {
        raw = (highest - lowest) / (std::ceil(std::log2(count)) + 1);
        histogram.binning = Distribution::Binning::sturges;
    }
    // A long tail would need thousands of bins at the rule's width: it is widened until the
    // range fits.
    raw = std::max(raw, (highest - lowest) / static_cast<double>(maxHistogramBins - 1));
    double width = niceBinWidth(raw, wholeNumbers);
    auto binCount = [&] {
        return std::floor(highest / width) - std::floor(lowest / width) + 1;
    };
    while (binCount() > static_cast<double>(maxHistogramBins)) {
        width = niceBinWidth(width * 1.0000001, wholeNumbers);
    }
    histogram.width = width;
    const double firstIndex = std::floor(lowest / width);
    const auto bins = static_cast<std::size_t>(binCount());
    for (std::size_t i = 0; i < bins; ++i) {
        DistributionBar bin;
        bin.lower = roundedEdge(firstIndex + static_cast<double>(i), width);
        bin.upper = roundedEdge(firstIndex + static_cast<double>(i) + 1, width);
        bin.name =
            wholeNumbers && width == 1 ? numberText(bin.lower) : rangeName(bin.lower, bin.upper);
        histogram.bins.push_back(std::move(bin));
    }
    // Division can put the first value a bin late or the last a bin early: edges decide.
    while (histogram.bins.size() > 1 && histogram.bins[1].lower <= lowest) {
        histogram.bins.erase(histogram.bins.begin());
    }
    // The last bin holds its upper edge too: a largest value on an edge (200 for bins of 50)
    // belongs to the bin below it, not to one of its own. Bins of single whole numbers are
    // values, each its own.
    const bool binsAreValues = wholeNumbers && width == 1;
    while (histogram.bins.size() > 1 &&
           (histogram.bins.back().lower > highest ||
            (histogram.bins.back().lower == highest && !binsAreValues))) {
        histogram.bins.pop_back();
    }
    fill(histogram.bins, values, weights, width);
    return histogram;
}

} // namespace lumetra
