/*
 * Adds up the amounts of a chart's bars and words the caption for its bins.
 */
#include "LumetraCore/model/Distribution.h"

#include "LumetraCore/model/NumberText.h"

namespace lumetra {

namespace {

// Adds amounts and not rows, so a weighted chart gives sums of weights; no bars give 0.
double sumOf(const std::vector<DistributionBar>& bars) {
    double sum = 0;
    for (const DistributionBar& bar : bars) {
        sum += bar.amount;
    }
    return sum;
}

} // namespace

double Distribution::validAmount() const {
    return sumOf(bars);
}

double Distribution::totalAmount() const {
    return sumOf(bars) + sumOf(missing);
}

std::string binningText(const Distribution& distribution) {
    using Binning = Distribution::Binning;
    const std::string width = numberText(distribution.binWidth);
    switch (distribution.binning) {
    case Binning::freedmanDiaconis:
        return "Bins of " + width + " (Freedman\u2013Diaconis)";
    case Binning::sturges:
        return "Bins of " + width + " (Sturges)";
    case Binning::single:
        return "One value";
    case Binning::days:
        return "Days";
    case Binning::weeks:
        return "Weeks from Monday";
    case Binning::months:
        // The width picks the word: 1 is months and anything else quarters. Years work alike, with
        // 5 giving "Periods of 5 years".
        return distribution.binWidth == 1 ? "Months" : "Quarters";
    case Binning::years:
        return distribution.binWidth == 1 ? "Years" : "Periods of " + width + " years";
    // Without bins the caption is empty.
    case Binning::none:
        break;
    }
    return {};
}

} // namespace lumetra
