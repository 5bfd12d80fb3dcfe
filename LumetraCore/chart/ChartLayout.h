#pragma once

#include "LumetraCore/model/Distribution.h"

#include <string>
#include <vector>

namespace lumetra {

struct ChartBox {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    bool contains(double px, double py) const {
        return px >= x && px < x + width && py >= y && py < y + height;
    }
};

// A text placed on the chart: x is where it starts, centres or ends as `anchor` says; y its
// baseline.
struct ChartLabel {
    enum class Anchor { start, middle, end };
    double x = 0;
    double y = 0;
    std::string text;
    Anchor anchor = Anchor::middle;
};

// One bar as drawn: its place, and which bar of the distribution it is (the valid bars first,
// then the missing ones).
struct ChartBarShape {
    ChartBox box;
    // The whole column of the bar, its empty part above included: what the pointer may hover.
    ChartBox slot;
    std::size_t index = 0;
    bool missing = false;
    FrequencyRow::Status status = FrequencyRow::Status::valid;
};

// How big the chart's texts are, so that labels are fitted and spaced to the painter's font.
struct ChartMetrics {
    double characterWidth = 6.5; // an average character's advance
    double lineHeight = 14;
};

// Where everything of a chart goes in a box of width × height: the axis, the bars (valid ones
// side by side, histogram bins touching; missing codes apart on the right) and the labels that
// fit. The window's painter and the codebook's SVG draw the same layout, so both read alike.
struct ChartLayout {
    ChartBox plot; // the valid bars' area, the axis along its left and bottom edges
    std::vector<ChartBarShape> bars;
    std::vector<ChartLabel> labels; // under the bars, and the axis' ticks
    std::vector<double> gridLines;  // the y of each tick line across the plot
    double axisMaximum = 0;         // the amount the top of the plot stands for
    bool separatorShown = false;    // a line between the valid bars and the missing ones
    double separatorX = 0;
};

ChartLayout layoutChart(const Distribution& distribution, double width, double height,
                        const ChartMetrics& metrics = {});

// A tiny chart's layout: bars only, no text, for a table of contents.
ChartLayout layoutTinyChart(const Distribution& distribution, double width, double height);

// The bar that shape `index` stands for: the valid bars first, then the missing ones.
const DistributionBar& chartBar(const Distribution& distribution, std::size_t index);
std::size_t chartBarCount(const Distribution& distribution);

// "Agree: 1,234 rows (12.3%)", "10 – 20: 56.5 weighted (3.1%)": what a bar tells when pointed at.
std::string chartBarText(const Distribution& distribution, std::size_t index);

// The count with its thousands grouped ("1,234,567"), and an amount that is a weight's sum
// with up to two decimals.
std::string groupedCount(std::int64_t count);
std::string amountText(double amount);

} // namespace lumetra
