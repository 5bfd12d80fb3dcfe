/*
 * Turns a distribution into SVG markup by walking a computed ChartLayout and appending elements
 * for its grid lines, bars, separator and labels to one string. The full chart and the tiny one
 * share the helpers for the opening tag, the rectangles and the colours. Those tag helpers stop
 * before the closing bracket, so that each caller can add its own attributes or children and must
 * then close the tag itself. SVG paints in document order, so the grid lines lie under the bars
 * and the labels over them.
 */
#include "LumetraCore/chart/ChartSvg.h"

#include "LumetraCore/chart/ChartLayout.h"
#include "LumetraCore/model/HtmlText.h"

#include <cstdio>

namespace lumetra {

namespace {

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

// The `missing` flag decides first; the status is read just to tell the two missing colours apart.
const char* colorOf(const ChartBarShape& shape) {
    if (!shape.missing) {
        return validBarColor;
    }
    return shape.status == FrequencyRow::Status::userMissing ? userMissingColor
                                                             : systemMissingColor;
}

void appendRect(std::string& out, const ChartBox& box, const char* fill) {
    out += "<rect x=\"" + number(box.x) + "\" y=\"" + number(box.y) + "\" width=\"" +
           number(box.width) + "\" height=\"" + number(box.height) + "\" fill=\"" + fill + "\"";
}

// The viewBox repeats the size, so one unit of the layout is one CSS pixel.
void appendOpening(std::string& out, double width, double height, const char* cssClass) {
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"";
    out += cssClass;
    out += "\" width=\"" + number(width) + "\" height=\"" + number(height) + "\" viewBox=\"0 0 " +
           number(width) + " " + number(height) + "\"";
}

// DejaVu Sans at 11 px, a little wide, so that no text runs past the room it is given.
constexpr ChartMetrics svgMetrics{7.0, 14};

} // namespace

std::string chartSvg(const Distribution& distribution, double width, double height,
                     const std::string& title, const std::string& caption) {
    // A caption takes one and a half lines, 14 * 1.5 = 21, off the top. The layout is made for
    // what is left (190 leaves 169) and the group below is shifted down by the same 21, so the
    // whole still fits `height`.
    const double captionHeight = caption.empty() ? 0 : svgMetrics.lineHeight * 1.5;
    const ChartLayout layout = layoutChart(distribution, width, height - captionHeight, svgMetrics);
    std::string out;
    appendOpening(out, width, height, "chart");
    out += " role=\"img\" aria-label=\"";
    appendHtml(out, title);
    out += "\" font-family=\"DejaVu Sans, Helvetica, Arial, sans-serif\" font-size=\"11\">";
    if (!caption.empty()) {
        out += "<text x=\"0\" y=\"" + number(svgMetrics.lineHeight) +
               "\" fill=\"#1f2328\" font-size=\"12\">";
        appendHtml(out, caption);
        out += "</text><g transform=\"translate(0 " + number(captionHeight) + ")\">";
    }
    for (const double y : layout.gridLines) {
        out += "<line x1=\"" + number(layout.plot.x) + "\" x2=\"" +
               number(layout.plot.x + layout.plot.width) + "\" y1=\"" + number(y) + "\" y2=\"" +
               number(y) + "\" stroke=\"#d6d9de\" stroke-width=\"1\"/>";
    }
    for (const ChartBarShape& shape : layout.bars) {
        appendRect(out, shape.box, colorOf(shape));
        out += "><title>";
        appendHtml(out, chartBarText(distribution, shape.index));
        out += "</title></rect>";
    }
    if (layout.separatorShown) {
        out += "<line x1=\"" + number(layout.separatorX) + "\" x2=\"" + number(layout.separatorX) +
               "\" y1=\"" + number(layout.plot.y) + "\" y2=\"" +
               number(layout.plot.y + layout.plot.height) +
               "\" stroke=\"#5b6370\" stroke-dasharray=\"3 3\"/>";
    }
    for (const ChartLabel& label : layout.labels) {
        const char* anchor = label.anchor == ChartLabel::Anchor::start ? "start"
                             : label.anchor == ChartLabel::Anchor::end ? "end"
                                                                       : "middle";
        out += "<text x=\"" + number(label.x) + "\" y=\"" + number(label.y) + "\" text-anchor=\"" +
               anchor + "\">";
        appendHtml(out, label.text);
        out += "</text>";
    }
    // Must test the same condition as the opening of the group above, or the markup is no longer
    // well formed.
    if (!caption.empty()) {
        out += "</g>";
    }
    out += "</svg>";
    return out;
}

std::string tinyChartSvg(const Distribution& distribution, double width, double height) {
    const ChartLayout layout = layoutTinyChart(distribution, width, height);
    std::string out;
    appendOpening(out, width, height, "tiny");
    // A tiny chart has no text to read out, so screen readers are told to skip it.
    out += " aria-hidden=\"true\">";
    for (const ChartBarShape& shape : layout.bars) {
        appendRect(out, shape.box, colorOf(shape));
        out += "/>";
    }
    out += "</svg>";
    return out;
}

} // namespace lumetra
