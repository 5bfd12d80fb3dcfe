/*
 * Turns a Distribution into coordinates and label texts for a chart, without drawing anything.
 * Valid bars and missing ones share one numbering, valid first, which chartBar reads and each
 * laid-out shape carries as its index. layoutChart settles the axis maximum first, because the
 * width of the tick texts sets the left margin, which sets the plot's width, which decides the
 * bars' width and how many labels fit. layoutTinyChart shares the numbering but leaves out axis,
 * ticks and labels. Vertical positions grow downwards, so a bar's top is the baseline less its
 * height.
 */
#include "LumetraCore/chart/ChartLayout.h"

#include "LumetraCore/model/NumberText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace lumetra {

namespace {

double largestAmount(const Distribution& distribution) {
    // Missing bars are included, so both groups are drawn to one scale. An empty distribution
    // gives 0, which the callers replace with a usable maximum.
    double largest = 0;
    for (std::size_t i = 0; i < chartBarCount(distribution); ++i) {
        largest = std::max(largest, chartBar(distribution, i).amount);
    }
    return largest;
}

// A round amount for the axis' top, not below value, whose half (the middle tick) is round too;
// counts of rows get whole ticks (0, 2, 4 rather than 0, 1.5, 3).
double niceCeiling(double value, bool wholeCounts) {
    // Written as a negation so that NaN is caught along with zero and negative values. For counts
    // the answer is 2, whose middle tick is 1.
    if (!(value > 0) || !std::isfinite(value)) {
        return wholeCounts ? 2 : 1;
    }
    // The power of ten at or below the value: 37 gives 10, and the steps then try 10, 12, 15 and
    // so on until 40.
    const double power = std::pow(10.0, std::floor(std::log10(value)));
    // Steps fine enough that the tallest bar reaches most of the way up.
    for (const double step : {1.0, 1.2, 1.5, 2.0, 2.5, 3.0, 4.0, 5.0, 6.0, 8.0, 10.0}) {
        const double top = step * power;
        // For 3 rows the top 3 is passed over, its half being 1.5, and 4 is taken with ticks 0, 2,
        // 4. A weighted 3 keeps 3.
        if (wholeCounts && (top < 2 || std::fmod(top / 2, 1.0) != 0)) {
            continue;
        }
        // The tiny allowance keeps a rounding error in step * power from pushing an exact fit up
        // to the next step.
        if (top >= value * (1 - 1e-12)) {
            return top;
        }
    }
    return 10 * power;
}

std::size_t codePoints(const std::string& text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        // Counts the bytes that begin a UTF-8 character; continuation bytes have the form 10xxxxxx
        // and are left out, so a two-byte é counts once.
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// The text cut to `room` characters, the last of them an ellipsis when it is cut.
std::string fitted(const std::string& text, std::size_t room) {
    if (codePoints(text) <= room) {
        return text;
    }
    if (room == 0) {
        return {};
    }
    std::string out;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool starts = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
        // Stops only where a character begins, so none is cut in half, and leaves one place for
        // the ellipsis: "Strongly agree" in room 8 becomes "Strongl…".
        if (starts && kept == room - 1) {
            break;
        }
        kept += starts ? 1 : 0;
        out += text[i];
    }
    return out + "\u2026";
}

} // namespace

std::string groupedCount(std::int64_t count) {
    std::string digits = std::to_string(count < 0 ? -count : count);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever the digits still to come are a multiple of three: 1234567 gets
        // one before the 2 and one before the 5. The test of i keeps 123456 from starting with a
        // comma.
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            out += ',';
        }
        out += digits[i];
    }
    return count < 0 ? "-" + out : out;
}

std::string amountText(double amount) {
    // The bound keeps the conversion to a 64-bit integer in range.
    if (amount == std::floor(amount) && std::abs(amount) < 9e15) {
        return groupedCount(static_cast<std::int64_t>(amount));
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", amount);
    std::string whole = text;
    const std::size_t point = whole.find('.');
    std::string fraction = whole.substr(point);
    // Trailing zeros are dropped, so 1234.5, printed as 1234.50, leaves .5 and reads 1,234.5.
    while (!fraction.empty() && (fraction.back() == '0' || fraction.back() == '.')) {
        fraction.pop_back();
    }
    return groupedCount(static_cast<std::int64_t>(std::trunc(amount))) + fraction;
}

std::size_t chartBarCount(const Distribution& distribution) {
    return distribution.bars.size() + distribution.missing.size();
}

// The index must be below chartBarCount. With 5 valid bars and 2 missing ones, index 6 is
// missing[1].
const DistributionBar& chartBar(const Distribution& distribution, std::size_t index) {
    return index < distribution.bars.size()
               ? distribution.bars[index]
               : distribution.missing[index - distribution.bars.size()];
}

std::string chartBarText(const Distribution& distribution, std::size_t index) {
    const DistributionBar& bar = chartBar(distribution, index);
    std::string text = bar.name;
    // A valid bar whose value is a bare system-missing code has no value worth showing, so it goes
    // by its name alone.
    const std::string value = bar.value.isMissingCode() && bar.value.displayText() == "." &&
                                      bar.status == FrequencyRow::Status::valid
                                  ? std::string()
                                  : bar.value.displayText();
    // Categories and missing bars show the value before its label, as in "1 = Yes: 40 rows ·
    // 25.0%". The other valid bars, and those whose name is already the value, show the name
    // alone.
    if (distribution.shape == Distribution::Shape::categories ||
        index >= distribution.bars.size()) {
        if (!value.empty() && value != bar.name) {
            text = value + " = " + bar.name;
        }
    }
    text += ": ";
    text += distribution.weighted
                ? amountText(bar.amount) + " weighted (" + groupedCount(bar.rows) +
                      (bar.rows == 1 ? " row)" : " rows)")
                : groupedCount(bar.rows) + (bar.rows == 1 ? " row" : " rows");
    const double total = distribution.totalAmount();
    // Guards the division for a distribution that holds nothing.
    if (total > 0) {
        char percent[32];
        std::snprintf(percent, sizeof percent, " \u00B7 %.1f%%", 100.0 * bar.amount / total);
        text += percent;
    }
    if (bar.status == FrequencyRow::Status::userMissing) {
        text += " \u00B7 user-missing";
    } else if (bar.status == FrequencyRow::Status::systemMissing) {
        text += " \u00B7 system-missing";
    }
    return text;
}

ChartLayout layoutChart(const Distribution& distribution, double width, double height,
                        const ChartMetrics& metrics) {
    ChartLayout layout;
    const double cw = metrics.characterWidth;
    layout.axisMaximum = niceCeiling(largestAmount(distribution), !distribution.weighted);
    const std::string ticks[] = {"0", amountText(layout.axisMaximum / 2),
                                 amountText(layout.axisMaximum)};
    std::size_t widestTick = 0;
    for (const std::string& tick : ticks) {
        widestTick = std::max(widestTick, codePoints(tick));
    }
    // The widest tick text plus one and a half characters; the tick labels below end half a
    // character short of the plot.
    const double left = cw * (static_cast<double>(widestTick) + 1.5);
    // Room above the plot for the top tick's text, which stands on the plot's top line.
    const double top = metrics.lineHeight * 0.8;
    const double bottom = metrics.lineHeight * 1.5;
    const std::size_t validCount = distribution.bars.size();
    const std::size_t missingCount = distribution.missing.size();
    // Eight hundredths of the width, held between 4 and 9 characters: at width 600 and character
    // width 7 that is 48, within 28 to 63.
    const double missingSlot = std::clamp(width * 0.08, cw * 4, cw * 9);
    const double gap = missingCount > 0 && validCount > 0 ? cw * 2 : 0;
    const double missingWidth = static_cast<double>(missingCount) * missingSlot;
    // A histogram's last edge is labelled under the plot's right end: half of it stands beyond.
    const double right =
        distribution.shape == Distribution::Shape::histogram && missingCount == 0 ? cw * 4 : 2;
    // Held at zero, so a window smaller than its margins does not give a negative size.
    layout.plot = {left, top, std::max(0.0, width - left - missingWidth - gap - right),
                   std::max(0.0, height - top - bottom)};
    // With no valid bars the plot has no width, and the missing bars start right at the axis.
    if (validCount == 0) {
        layout.plot.width = 0;
    }
    const ChartBox& plot = layout.plot;
    const double baseline = plot.y + plot.height;
    const double labelY = baseline + metrics.lineHeight * 1.1;
    // Runs from the baseline up to the top, in the same order as the tick texts.
    for (int i = 0; i < 3; ++i) {
        const double y = baseline - plot.height * i / 2.0;
        layout.gridLines.push_back(y);
        layout.labels.push_back(
            {left - cw * 0.5, y + metrics.lineHeight * 0.3, ticks[i], ChartLabel::Anchor::end});
    }
    const auto heightOf = [&](double amount) {
        // niceCeiling returns a positive maximum, so this does not divide by zero.
        return plot.height * std::clamp(amount / layout.axisMaximum, 0.0, 1.0);
    };
    const bool histogram = distribution.shape == Distribution::Shape::histogram;
    if (validCount > 0) {
        const double slot = plot.width / static_cast<double>(validCount);
        // Histogram bars nearly touch, one unit apart, while others fill 72 percent of their slot.
        // The minimum of 1 keeps crowded bars visible.
        const double barWidth = histogram ? std::max(1.0, slot - 1) : std::max(1.0, slot * 0.72);
        for (std::size_t i = 0; i < validCount; ++i) {
            const double x = plot.x + slot * static_cast<double>(i);
            const double h = heightOf(distribution.bars[i].amount);
            ChartBarShape shape;
            shape.slot = {x, plot.y, slot, plot.height};
            shape.box = {x + (slot - barWidth) / 2, baseline - h, barWidth, h};
            shape.index = i;
            layout.bars.push_back(shape);
        }
        // Labels as many as fit without touching: every k-th bar's.
        const bool calendar = distribution.binning == Distribution::Binning::days ||
                              distribution.binning == Distribution::Binning::weeks ||
                              distribution.binning == Distribution::Binning::months ||
                              distribution.binning == Distribution::Binning::years;
        // Number ranges are labelled at their edges; calendar bins and single values are named
        // under the middle of their bar.
        const bool edges =
            histogram && !calendar && distribution.binning != Distribution::Binning::single;
        std::size_t longest = 1;
        for (const DistributionBar& bar : distribution.bars) {
            longest = std::max(longest, codePoints(edges ? numberText(bar.lower) : bar.name));
        }
        const double room = slot / cw;
        // With at least 4 characters of room, every category gets a label, cut to leave one
        // character free between neighbours.
        if (!histogram && room >= 4) {
            for (std::size_t i = 0; i < validCount; ++i) {
                const double centre = plot.x + slot * (static_cast<double>(i) + 0.5);
                layout.labels.push_back(
                    {centre, labelY,
                     fitted(distribution.bars[i].name, static_cast<std::size_t>(room - 1)),
                     ChartLabel::Anchor::middle});
            }
        } else {
            // Each label is given its longest length plus 2 characters, at most 16. With character
            // width 7, longest 5 and slots of 20, that is 49 / 20, rounded up to every third bar.
            const double wanted = std::min(static_cast<double>(longest) + 2, 16.0) * cw;
            const auto step = static_cast<std::size_t>(std::max(1.0, std::ceil(wanted / slot)));
            for (std::size_t i = 0; i < validCount; i += step) {
                const DistributionBar& bar = distribution.bars[i];
                if (edges) {
                    layout.labels.push_back({plot.x + slot * static_cast<double>(i), labelY,
                                             numberText(bar.lower), ChartLabel::Anchor::middle});
                } else {
                    layout.labels.push_back({plot.x + slot * (static_cast<double>(i) + 0.5), labelY,
                                             fitted(bar.name, 16), ChartLabel::Anchor::middle});
                }
            }
            // The closing edge is labelled only where it falls on the same step: 12 bars in steps
            // of 3 have it at 12, while with 13 it would crowd the label at 12.
            if (edges && (validCount % step == 0)) {
                layout.labels.push_back({plot.x + plot.width, labelY,
                                         numberText(distribution.bars.back().upper),
                                         ChartLabel::Anchor::middle});
            }
        }
    }
    if (missingCount > 0) {
        const double start = plot.x + plot.width + gap;
        layout.separatorShown = validCount > 0;
        // The separator stands in the middle of the gap, which is there only when both groups are.
        layout.separatorX = start - gap / 2;
        for (std::size_t i = 0; i < missingCount; ++i) {
            const double x = start + missingSlot * static_cast<double>(i);
            const double h = heightOf(distribution.missing[i].amount);
            ChartBarShape shape;
            shape.slot = {x, plot.y, missingSlot, plot.height};
            // Margins of 0.14 on both sides centre a bar of 0.72.
            shape.box = {x + missingSlot * 0.14, baseline - h, missingSlot * 0.72, h};
            // Continues the numbering after the valid bars, so chartBar finds the same bar from
            // this index.
            shape.index = validCount + i;
            shape.missing = true;
            shape.status = distribution.missing[i].status;
            layout.bars.push_back(shape);
            // One character less than the slot holds, but at least one: a slot of 48 at character
            // width 7 allows 5.
            layout.labels.push_back(
                {x + missingSlot / 2, labelY,
                 fitted(distribution.missing[i].name,
                        static_cast<std::size_t>(std::max(1.0, missingSlot / cw - 1))),
                 ChartLabel::Anchor::middle});
        }
    }
    return layout;
}

ChartLayout layoutTinyChart(const Distribution& distribution, double width, double height) {
    ChartLayout layout;
    // The axis ends exactly at the tallest bar, which fills the height. The 1 prevents a division
    // by zero when every bar is empty.
    layout.axisMaximum = largestAmount(distribution) > 0 ? largestAmount(distribution) : 1;
    const std::size_t count = chartBarCount(distribution);
    if (count == 0) {
        return layout;
    }
    const bool gap = !distribution.missing.empty() && !distribution.bars.empty();
    // Three units separate the groups when both exist: with width 103, 8 valid and 2 missing bars,
    // slots are 10 wide and the first missing one starts at 83.
    const double slot = (width - (gap ? 3 : 0)) / static_cast<double>(count);
    layout.plot = {0, 0, width, height};
    for (std::size_t i = 0; i < count; ++i) {
        const bool missing = i >= distribution.bars.size();
        const double x = slot * static_cast<double>(i) + (missing && gap ? 3 : 0);
        const double amount = chartBar(distribution, i).amount;
        // Any bar that holds something shows at least a sliver.
        const double h = amount > 0 ? std::max(1.0, height * amount / layout.axisMaximum) : 0;
        ChartBarShape shape;
        shape.slot = {x, 0, slot, height};
        // Slots wider than 3 give up one unit as space between bars; narrower ones are filled, and
        // no bar is thinner than half a unit.
        shape.box = {x, height - h, std::max(0.5, slot - (slot > 3 ? 1 : 0)), h};
        shape.index = i;
        shape.missing = missing;
        shape.status = chartBar(distribution, i).status;
        layout.bars.push_back(shape);
    }
    return layout;
}

} // namespace lumetra
