/*
 * Renders a conversion's list of changes as plain text or as JSON, keeping the order of the list.
 * Both forms treat an empty variable name as the file itself. The overload that takes a format
 * only looks up that format's name and passes it to the one that takes a target string.
 */
#include "LumetraCore/convert/ConversionReport.h"

#include "LumetraCore/model/JsonWriter.h"

namespace lumetra {

std::string conversionReportText(const ConversionReport& report) {
    std::string text;
    for (const ConversionChange& change : report.changes) {
        text += change.variable.empty() ? std::string("The file")
                                        : "\u201C" + change.variable + "\u201D";
        text += ": ";
        text += change.change;
        // The flag decides, not the number: a change that touches cells but met none still reads
        // "(0 cells)", while one without the flag shows no count.
        if (change.touchesCells) {
            text +=
                " (" + std::to_string(change.cells) + (change.cells == 1 ? " cell)" : " cells)");
        }
        text += '\n';
    }
    return text;
}

std::string conversionReportJson(const ConversionReport& report, StatisticalFormat format) {
    return conversionReportJson(report, statisticalFormatName(format));
}

std::string conversionReportJson(const ConversionReport& report, std::string_view target) {
    std::string json = "{\"target\":";
    appendJsonString(json, target);
    json += ",\"changes\":[";
    bool first = true;
    for (const ConversionChange& change : report.changes) {
        // The comma goes before every object but the first, so an empty report gives "changes":[]
        // and stays valid JSON.
        json += first ? "{" : ",{";
        first = false;
        json += "\"variable\":";
        if (change.variable.empty()) {
            json += "null";
        } else {
            appendJsonString(json, change.variable);
        }
        json += ",\"change\":";
        appendJsonString(json, change.change);
        json += ",\"cells\":";
        json += change.touchesCells ? std::to_string(change.cells) : "null";
        json += '}';
    }
    json += "]}\n";
    return json;
}

} // namespace lumetra
