#pragma once

#include "LumetraCore/model/Distribution.h"

#include <string>

namespace lumetra {

// The chart as an SVG element of width × height (CSS pixels), every text escaped, each bar with
// a <title> that a browser shows on hover: no script, nothing fetched. `title` names the chart
// for readers of the page that do not see it; `caption`, when given, is written above the chart
// (a copy that leaves the window says what it shows).
std::string chartSvg(const Distribution& distribution, double width, double height,
                     const std::string& title, const std::string& caption = {});

// The bars alone, width × height, for a table of contents.
std::string tinyChartSvg(const Distribution& distribution, double width, double height);

// The colours both charts use, as CSS colours: the valid values' bars, system-missing, and
// user-missing ones.
inline constexpr const char* validBarColor = "#4a78b5";
inline constexpr const char* systemMissingColor = "#a9a9a9";
inline constexpr const char* userMissingColor = "#d9a66b";

} // namespace lumetra
