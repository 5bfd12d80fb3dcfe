/*
 * Writes the HTML of a single variable: its row in the table of contents, and its full entry of
 * facts, statistics, chart, values and missing values. The functions append to a string the caller
 * owns and read figures that were computed beforehand, so no rows are read here. The contents row
 * links to the entry by the variable's position, which both must write in the same form. The
 * sections draw on different figures: the statistics on the summary and the distribution, the
 * values table mainly on the frequencies, the missing table on the distribution alone. Where a
 * figure is not known a dash is shown, never a zero.
 */
#include "LumetraCore/codebook/CodebookEntry.h"

#include "LumetraCore/chart/ChartLayout.h"
#include "LumetraCore/chart/ChartSvg.h"
#include "LumetraCore/model/DateText.h"
#include "LumetraCore/model/HtmlText.h"
#include "LumetraCore/model/StatisticRounding.h"
#include "LumetraCore/model/ValueLabelOrder.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <iterator>
#include <map>
#include <set>

namespace lumetra {

namespace {

using Status = FrequencyRow::Status;

// The text is escaped but the class is written as it is, so the class has to be a constant of the
// program, not text from a file.
void appendCell(std::string& out, std::string_view text, const char* cssClass = nullptr) {
    if (cssClass != nullptr) {
        out += "<td class=\"";
        out += cssClass;
        out += "\">";
    } else {
        out += "<td>";
    }
    appendHtml(out, text);
    out += "</td>";
}

std::string percentText(double amount, double total) {
    // Written as a negated comparison so that a total that is not a number ends here too, along
    // with zero and negative ones.
    if (!(total > 0)) {
        return "\u2014";
    }
    char text[32];
    // The share is rounded by roundedPercent before printing, so printf is not left to settle ties
    // by itself. 25 of 200 gives "12.5".
    std::snprintf(text, sizeof text, "%.1f", roundedPercent(100.0 * amount / total));
    return text;
}

std::string statusText(Status status) {
    switch (status) {
    case Status::userMissing:
        return "user-missing";
    case Status::systemMissing:
        return "system-missing";
    case Status::valid:
        break;
    }
    // A valid value has no remark, and callers test for the empty text.
    return {};
}

std::string missingDeclared(const Variable& variable) {
    std::string out;
    for (const MissingRange& range : variable.ranges) {
        if (!out.empty()) {
            out += "; ";
        }
        // A range whose ends are equal is a single code and is shown once, so a range from 1 to 5
        // and the code 99 read "1 – 5; 99". With nothing declared the text is empty and its fact
        // is left out.
        out += range.lo == range.hi ? range.lo.displayText()
                                    : range.lo.displayText() + " \u2013 " + range.hi.displayText();
    }
    return out;
}

// Whether the display shows a day of the calendar (a date, a date and time, a period), not a
// time of day or a duration.
bool isCalendarDate(DateDisplay dates) {
    using Kind = DateDisplay::Kind;
    // isDate() is also true for displays of times and durations, so these four kinds have to be
    // taken out by name.
    return dates.isDate() && dates.kind != Kind::spssTime && dates.kind != Kind::spssDayTime &&
           dates.kind != Kind::sasTime && dates.kind != Kind::sasTimeOfDay;
}

// A statistic as a person reads it: a date as its date when the variable holds dates.
std::string statisticOf(const std::optional<double>& value, DateDisplay dates) {
    if (!value) {
        return "\u2014";
    }
    // When dateText has no date to give, the value falls through and is shown as a plain number.
    if (auto date = dateText(*value, dates)) {
        return *date;
    }
    return statisticText(*value);
}

// Writes the statistics table in one of four forms: for texts, for calendar dates, for times and
// durations, and for plain numbers. Each way out of the function has to close the table itself.
void appendStatistics(std::string& out, const CodebookVariable& entry) {
    const Summary& summary = entry.statistics.summary;
    const Distribution& distribution = entry.statistics.distribution;
    const DateDisplay dates = dateDisplayOf(entry.variable.format, entry.variable.formatFamily);
    out += "<table class=\"statistics\"><tbody>";
    const auto row = [&](std::string_view name, const std::string& value) {
        out += "<tr><th>";
        appendHtml(out, name);
        out += "</th>";
        appendCell(out, value, "n");
        out += "</tr>";
    };
    // Texts have no summary worth showing, so their N is added up from the rows of the valid bars,
    // the bar of "others" included.
    if (!entry.variable.isNumeric()) {
        const Frequencies& frequencies = entry.statistics.frequencies;
        std::int64_t validRows = 0;
        for (const DistributionBar& bar : distribution.bars) {
            validRows += bar.rows;
        }
        // With too many values and no bars the number of rows is unknown, so a dash is shown. An
        // empty set of bars without that flag is a true zero.
        const bool counted = !frequencies.tooManyValues || !distribution.bars.empty();
        row("N", counted ? groupedCount(validRows) : "\u2014");
        if (frequencies.rowsWithoutWeight > 0) {
            row("Rows without a usable weight", groupedCount(frequencies.rowsWithoutWeight));
        }
        if (counted) {
            // The bars hold every text, the last of them "others" when there are more.
            const std::int64_t shown = std::ssize(distribution.bars);
            // The "others" bar stands for many texts, so it is taken off and the number behind it
            // added: 13 bars with 40 others are 13 - 1 + 40 = 52 distinct texts.
            row("Distinct texts",
                groupedCount(distribution.otherValues > 0 ? shown - 1 + distribution.otherValues
                                                          : shown));
        }
        out += "</tbody></table>";
        return;
    }
    row("N", groupedCount(summary.n));
    if (summary.weightedN) {
        row("Weighted N", amountText(*summary.weightedN));
    }
    if (summary.rowsWithoutWeight > 0) {
        row("Rows without a usable weight", groupedCount(summary.rowsWithoutWeight));
    }
    // Without a single valid number the remaining rows would all be dashes, so the table ends
    // here.
    if (summary.n == 0) {
        out += "</tbody></table>";
        return;
    }
    // Dates get no mean or standard deviation, just the two ends and the middle.
    if (isCalendarDate(dates)) {
        row("First date", statisticOf(summary.min, dates));
        row("Median", statisticOf(summary.median, dates));
        row("Last date", statisticOf(summary.max, dates));
    } else if (dates.isDate()) {
        // Times of day and durations: the least, the middle and the greatest, as times.
        row("Minimum", statisticOf(summary.min, dates));
        row("Median", statisticOf(summary.median, dates));
        row("Maximum", statisticOf(summary.max, dates));
    } else {
        row("Mean", statisticOf(summary.mean, {}));
        row("SD", statisticOf(summary.sd, {}));
        row("Minimum", statisticOf(summary.min, {}));
        // The quartiles come from the distribution, the other figures from the summary.
        row("Lower quartile", statisticOf(distribution.lowerQuartile, {}));
        row("Median", statisticOf(summary.median, {}));
        row("Upper quartile", statisticOf(distribution.upperQuartile, {}));
        row("Maximum", statisticOf(summary.max, {}));
    }
    out += "</tbody></table>";
}

void appendChart(std::string& out, const CodebookVariable& entry) {
    const Distribution& distribution = entry.statistics.distribution;
    // Missing bars count here too, so a variable with nothing but missing values still gets a
    // chart.
    if (chartBarCount(distribution) == 0) {
        return;
    }
    out += "<figure>";
    out += chartSvg(distribution, 560, 190, "Distribution of " + entry.variable.name);
    std::string caption = binningText(distribution);
    // Joins the parts with a dot between them and none in front of the first. If binningText gives
    // nothing, a weighted chart with 40 further texts reads "The 12 most frequent texts; 40 others
    // · weighted".
    const auto add = [&](const std::string& part) {
        caption += caption.empty() ? "" : " \u00B7 ";
        caption += part;
    };
    if (distribution.otherValues > 0) {
        std::string others = "The 12 most frequent texts; ";
        others += groupedCount(distribution.otherValues);
        others += " others";
        add(others);
    }
    if (!distribution.note.empty()) {
        add(distribution.note);
    }
    if (distribution.weighted) {
        add("weighted");
    }
    if (!caption.empty()) {
        out += "<figcaption>";
        appendHtml(out, caption);
        out += "</figcaption>";
    }
    out += "</figure>";
}

// The values table: every value that occurs and every labelled one, in the frequency table's
// order (valid values, user-missing, missing codes), labelled values that never occur in value
// order among them.
void appendValues(std::string& out, const CodebookVariable& entry) {
    const Variable& variable = entry.variable;
    const Frequencies& frequencies = entry.statistics.frequencies;
    const Distribution& distribution = entry.statistics.distribution;
    const bool weighted = distribution.weighted;
    const bool labelled = !variable.labels.empty();
    // A bar for "others" means that the categories are not all at hand, so a variable without
    // labels gets no table then: the list would be incomplete.
    const bool categorical =
        distribution.shape == Distribution::Shape::categories && distribution.otherValues == 0;
    if (!labelled && !categorical) {
        return;
    }
    struct Line {
        std::string value;
        std::string label;
        Status status = Status::valid;
        // Empty when the number of rows is not known, which differs from 0 rows. `counted` says
        // the same of `amount`, which has no empty state of its own.
        std::optional<std::int64_t> rows;
        double amount = 0;
        bool counted = false;
    };
    std::vector<Line> lines;
    std::set<std::string> seen;
    // Where there were too many values the frequency rows are passed over, and the table is made
    // from the labels alone.
    if (!frequencies.tooManyValues) {
        for (const FrequencyRow& row : frequencies.rows) {
            Line line{row.value.displayText(),
                      row.label,
                      row.status,
                      row.count,
                      weighted ? row.weightedCount.value_or(0) : static_cast<double>(row.count),
                      true};
            // Rows and labels are matched by their display text, so both sides have to write a
            // value in the same way.
            seen.insert(line.value);
            lines.push_back(std::move(line));
        }
    }
    // Labelled values that never occur, placed by value among the valid ones. Where the values
    // were too many to count, the missing codes still were.
    std::map<std::string, const DistributionBar*> missingCounted;
    for (const DistributionBar& bar : distribution.missing) {
        missingCounted.emplace(bar.value.displayText(), &bar);
    }
    std::vector<Line> never;
    for (const auto& [value, label] : orderedValueLabels(variable.labels)) {
        // This applies just when the values were too many. Otherwise the missing codes that occur
        // are already among the frequency rows and would be listed twice.
        if (frequencies.tooManyValues && missingCounted.contains(value)) {
            const DistributionBar& bar = *missingCounted.at(value);
            lines.push_back({value, label, bar.status, bar.rows, bar.amount, true});
            continue;
        }
        if (!seen.contains(value)) {
            never.push_back(
                {value, label, Status::valid,
                 frequencies.tooManyValues ? std::nullopt : std::optional<std::int64_t>(0), 0,
                 !frequencies.tooManyValues});
        }
    }
    // One merge, never an insertion per label: a set of 165,000 labels is a page, not an hour.
    const auto numberOf = [](const std::string& text) {
        double number = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
        // The whole text has to be a number: "12" is one, "12a" is not and is compared as text.
        return error == std::errc() && end == text.data() + text.size() ? std::optional(number)
                                                                        : std::nullopt;
    };
    const auto before = [&](const Line& a, const Line& b) {
        const auto x = numberOf(a.value);
        const auto y = numberOf(b.value);
        // Comparing as numbers puts 9 before 10, where comparing as text would put "10" first.
        return x && y ? *x < *y : a.value < b.value;
    };
    // The valid lines come first, so this is where they end. The merge takes just that first part,
    // and the missing lines are added after it in the order they had.
    const auto firstMissing = std::find_if(
        lines.begin(), lines.end(), [](const Line& line) { return line.status != Status::valid; });
    std::vector<Line> merged;
    merged.reserve(lines.size() + never.size());
    // std::merge needs both ranges sorted by the comparison it is given. The lines are moved out
    // of their vectors, so `lines` and `never` must not be read again until `lines` is replaced
    // below.
    std::merge(std::make_move_iterator(lines.begin()), std::make_move_iterator(firstMissing),
               std::make_move_iterator(never.begin()), std::make_move_iterator(never.end()),
               std::back_inserter(merged), before);
    merged.insert(merged.end(), std::make_move_iterator(firstMissing),
                  std::make_move_iterator(lines.end()));
    lines = std::move(merged);
    // Weighted totals are used where they exist, and plain counts otherwise, so amounts and totals
    // are in the same unit.
    const double total = frequencies.weightedTotal.value_or(static_cast<double>(frequencies.total));
    const double valid =
        frequencies.weightedValid.value_or(static_cast<double>(frequencies.validCount));
    out += "<h3>Values</h3><table class=\"values\"><thead><tr><th>Value</th><th>Label</th>";
    // The heading has one column more when weighted. The cells below have to follow the same test,
    // or they shift against their headings.
    out += weighted ? "<th class=\"n\">Weighted</th><th class=\"n\">Rows</th>"
                    : "<th class=\"n\">Count</th>";
    out += "<th class=\"n\">Percent</th><th class=\"n\">Valid "
           "percent</th><th></th></tr></thead><tbody>";
    for (const Line& line : lines) {
        out += line.status == Status::valid ? "<tr>" : "<tr class=\"missing-row\">";
        appendCell(out, line.value, "name");
        appendCell(out, line.label);
        if (weighted) {
            appendCell(out, line.counted ? amountText(line.amount) : "\u2014", "n");
        }
        // This cell stands under "Rows" in a weighted table and under "Count" in a plain one.
        appendCell(out, line.rows ? groupedCount(*line.rows) : "\u2014", "n");
        appendCell(out, line.counted ? percentText(line.amount, total) : "\u2014", "n");
        // Missing lines have no share of the valid values, so the cell is blank. A valid line of
        // 30, with 200 in all and 150 valid, shows 15.0 and 20.0.
        appendCell(out,
                   line.counted && line.status == Status::valid ? percentText(line.amount, valid)
                                                                : "",
                   "n");
        std::string note = statusText(line.status);
        // An unknown number of rows does not equal 0, so a line that was not counted is never said
        // to be absent.
        if (line.counted && line.rows == 0) {
            note += note.empty() ? "none in these rows" : ", none in these rows";
        } else if (labelled && line.label.empty()) {
            // Mentioned just for variables that have labels at all; elsewhere each line would
            // carry the remark. After a status it reads "user-missing, no label".
            note += note.empty() ? "no label" : ", no label";
        }
        appendCell(out, note, "note");
        out += "</tr>";
    }
    out += "</tbody></table>";
    if (frequencies.tooManyValues) {
        out += "<p class=\"note\">More than 1,000 distinct values: only the labelled ones are "
               "listed, without counts.</p>";
    }
}

// The missing values by code and kind, from the count that never gives up.
void appendMissing(std::string& out, const CodebookVariable& entry) {
    const Distribution& distribution = entry.statistics.distribution;
    out += "<h3>Missing values</h3>";
    if (distribution.missing.empty()) {
        out += "<p class=\"note\">None in these rows.</p>";
        return;
    }
    // The shares are taken of the total amount, not of the missing amount alone, so they show how
    // much of the data each code takes up.
    const double total = distribution.totalAmount();
    out += "<table class=\"missing\"><thead><tr><th>Code</th><th>Label</th><th>Kind</th>";
    out += distribution.weighted ? "<th class=\"n\">Weighted</th><th class=\"n\">Rows</th>"
                                 : "<th class=\"n\">Count</th>";
    out += "<th class=\"n\">Percent</th></tr></thead><tbody>";
    for (const DistributionBar& bar : distribution.missing) {
        const std::string code = bar.value.displayText();
        out += "<tr>";
        appendCell(out, code, "name");
        // A bar whose name is the code itself has no label, and the code is not repeated in the
        // label column.
        appendCell(out, bar.name == code ? std::string() : bar.name);
        appendCell(out, statusText(bar.status));
        if (distribution.weighted) {
            appendCell(out, amountText(bar.amount), "n");
        }
        appendCell(out, groupedCount(bar.rows), "n");
        appendCell(out, percentText(bar.amount, total), "n");
        out += "</tr>";
    }
    out += "</tbody></table>";
}

} // namespace

// A fact without a value is left out together with its name. Callers rely on this and pass
// optional facts without testing them first.
void appendFact(std::string& out, std::string_view name, std::string_view value) {
    if (value.empty()) {
        return;
    }
    out += "<dt>";
    appendHtml(out, name);
    out += "</dt><dd>";
    appendHtml(out, value);
    out += "</dd>";
}

// Times and durations are called "Date" as well, since isDate() holds for them too.
std::string variableTypeText(const Variable& variable) {
    if (!variable.isNumeric()) {
        return "Text";
    }
    return dateDisplayOf(variable.format, variable.formatFamily).isDate() ? "Date" : "Number";
}

void appendContentsRow(std::string& out, const CodebookVariable& entry) {
    const std::string position = std::to_string(entry.position);
    out += "<tr><td class=\"n\">";
    out += position;
    // The link target has to match the id that appendVariableEntry writes: position 7 gives "#v7"
    // here and "v7" there. The position is used and not the name, which may hold characters that
    // do not suit a link.
    out += "</td><td class=\"name\"><a href=\"#v";
    out += position;
    out += "\">";
    appendHtml(out, entry.variable.name);
    out += "</a></td>";
    appendCell(out, entry.variable.label);
    appendCell(out, variableTypeText(entry.variable));
    out += "<td>";
    out += tinyChartSvg(entry.statistics.distribution, 72, 16);
    out += "</td></tr>\n";
}

void appendVariableEntry(std::string& out, const CodebookVariable& entry) {
    const Variable& variable = entry.variable;
    out += "<section class=\"variable\" id=\"v";
    out += std::to_string(entry.position);
    out += "\">";
    out += "<h2><span class=\"name\">";
    appendHtml(out, variable.name);
    out += "</span> <span class=\"label\">";
    appendHtml(out, variable.label);
    out += "</span></h2><dl class=\"facts\">";
    // Put together without escaping, because appendFact escapes the finished text; escaping here
    // too would show the entities themselves.
    std::string type = variableTypeText(variable);
    type += " (";
    type += variable.kind;
    type += ")";
    appendFact(out, "Type", type);
    appendFact(out, "Display format", variable.format);
    appendFact(out, "Measure", measureName(variable.layout.measure));
    // A width of 0 is turned into an empty text, so that the fact is left out instead of showing
    // 0.
    appendFact(out, "Width",
               variable.layout.width > 0 ? std::to_string(variable.layout.width) : std::string());
    appendFact(out, "Alignment", alignmentName(variable.layout.alignment));
    if (!variable.labels.empty()) {
        std::string labels = std::to_string(variable.labels.size());
        // The name of the set is added when there is one, as in "5 (set AGREE)".
        if (!entry.labelSet.empty()) {
            labels += " (set ";
            labels += entry.labelSet;
            labels += ")";
        }
        appendFact(out, "Value labels", labels);
    }
    appendFact(out, "Missing values", missingDeclared(variable));
    appendFact(out, "Attributes", attributesText(variable.attributes));
    // The statistics and the chart share one block, so the style can place them as a group; the
    // two tables follow outside it.
    out += "</dl><div class=\"figures\">";
    appendStatistics(out, entry);
    appendChart(out, entry);
    out += "</div>";
    appendValues(out, entry);
    appendMissing(out, entry);
    out += "</section>\n";
}

} // namespace lumetra
