/*
 * Lays out the counted table of one multiple-response set, as text or as a JSON object. Both
 * functions only format a ResponseSetTable that has already been counted, and return a string for
 * the caller to print or join. The text rounds its percents to one decimal, while the JSON passes
 * them on without that rounding.
 */
#include "cli/ResponseSetOutput.h"

#include "LumetraCore/model/JsonWriter.h"
#include "LumetraCore/model/StatisticRounding.h"
#include "cli/TextTable.h"

#include <fmt/format.h>

namespace lumetra::cli {

std::string responseSetText(const ResponseSet& set, const ResponseSetTable& counts) {
    TextTable output;
    output.addColumn(set.kind == ResponseSet::Kind::categories ? "Value" : "Variable",
                     TextTable::Align::left, 32);
    output.addColumn("Label", TextTable::Align::left, 40);
    for (const char* heading : {"Count", "% of responses", "% of cases"}) {
        output.addColumn(heading, TextTable::Align::right);
    }
    for (const ResponseCount& answer : counts.answers) {
        output.addRow({answer.answer, answer.label, statisticText(answer.count),
                       fmt::format("{:.1f}", roundedPercent(answer.percentOfResponses)),
                       fmt::format("{:.1f}", roundedPercent(answer.percentOfCases))});
    }
    // A case may give several answers, so this last percent can pass 100: 150 responses from 100
    // cases give 100 * 150 / 100 = 150.0. With no responses or no cases the cell stays blank,
    // which also avoids dividing by zero.
    output.addRow(
        {"Total", "", statisticText(counts.responses), counts.responses > 0 ? "100.0" : "",
         counts.cases > 0
             ? fmt::format("{:.1f}", roundedPercent(100 * counts.responses / counts.cases))
             : ""});
    const std::string kind = set.kind == ResponseSet::Kind::categories
                                 ? "categories"
                                 : "dichotomies counting " + set.countedValue;
    // Weighted, the cases are the answering rows' weights, and the rows stand beside them.
    const std::string cases = counts.weighted
                                  ? fmt::format("Weighted cases with an answer: {} ({} rows)",
                                                statisticText(counts.cases), counts.answeringRows)
                                  : fmt::format("Cases with an answer: {}", counts.answeringRows);
    // The dash is written only when there is a label to follow it. The line on cases comes
    // straight after the rendered table.
    std::string out = fmt::format("{} ({}){}{}\n{}{}\n", fitToWidth(set.name, 60), kind,
                                  set.label.empty() ? "" : " \u2014 ", fitToWidth(set.label, 100),
                                  output.render(), cases);
    if (counts.rowsWithoutWeight > 0) {
        out += fmt::format("Rows with no usable weight, left out: {}\n", counts.rowsWithoutWeight);
    }
    return out;
}

// Returns the object without a newline or comma, so that the caller can place it in an array.
std::string responseSetJson(const ResponseSet& set, const ResponseSetTable& counts) {
    std::string out = "{\"name\":";
    appendJsonString(out, set.name);
    out += ",\"label\":";
    appendJsonString(out, set.label);
    out += set.kind == ResponseSet::Kind::categories ? ",\"kind\":\"categories\""
                                                     : ",\"kind\":\"dichotomies\"";
    out += ",\"responses\":";
    appendJsonNumber(out, counts.responses);
    out += ",\"cases\":";
    appendJsonNumber(out, counts.cases);
    out += fmt::format(",\"answeringRows\":{}", counts.answeringRows);
    // Present whenever the counts are weighted, even at 0, whereas the text mentions these rows
    // only when there are some.
    if (counts.weighted) {
        out += fmt::format(",\"rowsWithoutWeight\":{}", counts.rowsWithoutWeight);
    }
    out += ",\"answers\":[";
    for (std::size_t i = 0; i < counts.answers.size(); ++i) {
        const ResponseCount& answer = counts.answers[i];
        // The comma goes before each answer but the first, so an empty list leaves a valid [].
        out += i == 0 ? "{\"answer\":" : ",{\"answer\":";
        appendJsonString(out, answer.answer);
        out += ",\"label\":";
        appendJsonString(out, answer.label);
        out += ",\"count\":";
        appendJsonNumber(out, answer.count);
        out += ",\"percentOfResponses\":";
        appendJsonNumber(out, answer.percentOfResponses);
        out += ",\"percentOfCases\":";
        appendJsonNumber(out, answer.percentOfCases);
        out += '}';
    }
    out += "]}";
    return out;
}

} // namespace lumetra::cli
