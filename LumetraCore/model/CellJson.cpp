/*
 * Turns cells, variables and value-label sets into JSON text and back. The writers append piece by
 * piece to the caller's buffer, and the overloads for the two buffer types share one template, so
 * both get the same text. Cells, variables and rows are decoded from a parsed tree, with the
 * variable and row decoders calling the cell decoder for their parts, while label sets are read as
 * a stream. Input of the wrong shape leaves as a JsonDecodingError.
 */
#include "LumetraCore/model/CellJson.h"

#include "LumetraCore/model/JsonError.h"
#include "LumetraCore/model/JsonWriter.h"

#include <cmath>
#include <limits>
#include <simdjson.h>

namespace lumetra {

namespace {

constexpr std::string_view keyCountMessage = "Invalid number of keys found, expected one.";

[[noreturn]] void fail(std::string_view what, simdjson::error_code code) {
    throw JsonDecodingError("Cannot decode " + std::string(what) + ": " +
                            simdjson::error_message(code));
}

// Unwraps a simdjson result: get fills value and returns an error code, which is zero on success
// and so skips the throw. The text in what names the piece being read, for the message.
template <typename T, typename Result> T take(Result&& result, std::string_view what) {
    T value;
    if (auto code = std::forward<Result>(result).get(value)) {
        fail(what, code);
    }
    return value;
}

constexpr std::string_view positiveInfinity = "inf";
constexpr std::string_view negativeInfinity = "-inf";

// Takes exactly the two spellings that appendRangeBoundJson writes; a quoted "2.5" or "Infinity"
// throws.
double infinityFromText(std::string_view text) {
    if (text == positiveInfinity) {
        return std::numeric_limits<double>::infinity();
    }
    if (text == negativeInfinity) {
        return -std::numeric_limits<double>::infinity();
    }
    throw JsonDecodingError("Cannot decode a number cell: \u201C" + std::string(text) +
                            "\u201D is no number.");
}

Cell decodeCell(simdjson::dom::element element) {
    auto object = take<simdjson::dom::object>(element.get_object(), "a cell");
    std::string_view caseName;
    simdjson::dom::element payload;
    // Keys other than the three cases are passed over. A repeated case counts twice, so a cell
    // with two "text" keys is refused just as one with none is.
    int caseKeys = 0;
    for (auto field : object) {
        if (field.key == "number" || field.key == "text" || field.key == "missing") {
            ++caseKeys;
            caseName = field.key;
            payload = field.value;
        }
    }
    if (caseKeys != 1) {
        throw JsonDecodingError(std::string(keyCountMessage));
    }
    auto inner = take<simdjson::dom::object>(payload.get_object(), "a cell");
    auto value = take<simdjson::dom::element>(inner["_0"], "a cell");
    if (caseName == "number") {
        if (value.is_string()) {
            return Cell::number(
                infinityFromText(take<std::string_view>(value.get_string(), "a number cell")));
        }
        // get_double takes JSON integers too, so {"number":{"_0":2}} gives 2.0.
        return Cell::number(take<double>(value.get_double(), "a number cell"));
    }
    auto text = std::string(take<std::string_view>(value.get_string(), "a cell's text"));
    return caseName == "text" ? Cell::text(std::move(text)) : Cell::missing(std::move(text));
}

std::string decodeString(simdjson::dom::object object, std::string_view key) {
    return std::string(take<std::string_view>(object[key].get_string(), "a variable"));
}

Variable decodeVariable(simdjson::dom::element element) {
    auto object = take<simdjson::dom::object>(element.get_object(), "a variable");
    Variable variable;
    variable.name = decodeString(object, "name");
    variable.label = decodeString(object, "label");
    variable.kind = decodeString(object, "kind");
    variable.format = decodeString(object, "format");
    std::string_view family;
    // appendVariableJson leaves this key out for other families, so a failed lookup is no error
    // and the variable keeps its default family. A string other than "sas" is refused, because the
    // format would otherwise be read under the wrong rules.
    if (object["formatFamily"].get_string().get(family) == simdjson::SUCCESS) {
        if (family != "sas") {
            throw JsonDecodingError("Cannot decode a variable: its format family is unknown.");
        }
        variable.formatFamily = FormatFamily::sas;
    }
    auto labels = take<simdjson::dom::object>(object["labels"].get_object(), "a variable");
    for (auto field : labels) {
        // Of two entries for the same value, the later label wins.
        variable.labels[std::string(field.key)] =
            std::string(take<std::string_view>(field.value.get_string(), "a value label"));
    }
    auto ranges = take<simdjson::dom::array>(object["ranges"].get_array(), "a variable");
    for (auto entry : ranges) {
        auto bounds = take<simdjson::dom::array>(entry.get_array(), "a missing range");
        if (bounds.size() != 2) {
            throw JsonDecodingError("Cannot decode a missing range: it must hold two cells.");
        }
        // The size check above makes both indices valid, so the results are unwrapped without
        // testing their error codes. Without it, a one-cell range would read an element that does
        // not exist.
        variable.ranges.push_back(
            {decodeCell(bounds.at(0).value_unsafe()), decodeCell(bounds.at(1).value_unsafe())});
    }
    return variable;
}

// An empty array gives an empty row. The first cell that fails to decode throws, and the cells
// read before it are dropped.
std::vector<Cell> decodeRow(simdjson::dom::element element) {
    auto array = take<simdjson::dom::array>(element.get_array(), "a row");
    std::vector<Cell> cells;
    cells.reserve(array.size());
    for (auto item : array) {
        cells.push_back(decodeCell(item));
    }
    return cells;
}

template <typename Decode>
auto decodeDocument(std::string_view json, std::string_view what, Decode decode) {
    // The parser owns the tree that element points into, and both end with this call. A decode
    // function must therefore return values that own their texts, as the ones here do by copying
    // into std::string; a returned string_view would dangle.
    simdjson::dom::parser parser;
    auto element = take<simdjson::dom::element>(parser.parse(json.data(), json.size()), what);
    return decode(element);
}

} // namespace

namespace {

// The head has already opened two objects, which is why two braces close the cell: textCellHead
// with the text A gives {"text":{"_0":"A"}}.
template <typename Out> void appendCase(Out& out, std::string_view head, std::string_view text) {
    out.append(head);
    appendJsonString(out, text);
    out.append(std::string_view("}}"));
}

template <typename Out> void appendNumberCase(Out& out, double number) {
    out.append(numberCellHead);
    appendJsonNumber(out, number);
    out.append(std::string_view("}}"));
}

} // namespace

void appendNumberCellJson(std::string& out, double number) {
    appendNumberCase(out, number);
}
void appendNumberCellJson(orvo::ByteBuffer& out, double number) {
    appendNumberCase(out, number);
}
void appendTextCellJson(std::string& out, std::string_view text) {
    appendCase(out, textCellHead, text);
}
void appendTextCellJson(orvo::ByteBuffer& out, std::string_view text) {
    appendCase(out, textCellHead, text);
}
void appendMissingCellJson(std::string& out, std::string_view code) {
    appendCase(out, missingCellHead, code);
}
void appendMissingCellJson(orvo::ByteBuffer& out, std::string_view code) {
    appendCase(out, missingCellHead, code);
}

void appendCellJson(std::string& out, const Cell& cell) {
    switch (cell.kind()) {
    case Cell::Case::number:
        appendNumberCellJson(out, *cell.numberValue());
        return;
    case Cell::Case::text:
        appendTextCellJson(out, cell.string());
        return;
    case Cell::Case::missing:
        appendMissingCellJson(out, cell.string());
        return;
    }
}

namespace {

// {"value text":"label",…}
void appendValueLabelsJson(std::string& out, const ValueLabels& labels) {
    out += '{';
    bool first = true;
    for (const auto& [value, label] : labels) {
        // The comma goes before every entry but the first, so an empty set gives {}.
        if (!first) {
            out += ',';
        }
        first = false;
        appendJsonString(out, value);
        out += ':';
        appendJsonString(out, label);
    }
    out += '}';
}

} // namespace

namespace {

// An open end of a missing range (SPSS's LO and HI come back from ReadStat as infinities).
void appendRangeBoundJson(std::string& out, const Cell& bound, InfiniteBounds infinite) {
    const auto number = bound.numberValue();
    // A text or missing bound has no number, and a finite number can be written as it is; both
    // take the ordinary cell form.
    if (!number || !std::isinf(*number)) {
        appendCellJson(out, bound);
    } else if (infinite == InfiniteBounds::asText) {
        out.append(numberCellHead);
        appendJsonString(out, *number > 0 ? positiveInfinity : negativeInfinity);
        out.append("}}");
    } else {
        // copysign keeps the direction of the open end: minus infinity becomes about -1.8e308.
        // Decoding that gives the finite number, not an infinity, so only the asText form survives
        // a round trip.
        appendNumberCellJson(out, std::copysign(std::numeric_limits<double>::max(), *number));
    }
}

} // namespace

// Name, label, kind, format, labels and ranges are written even when empty, because decodeVariable
// throws if one of them is absent.
void appendVariableJson(std::string& out, const Variable& variable, InfiniteBounds infinite) {
    out += "{\"name\":";
    appendJsonString(out, variable.name);
    out += ",\"label\":";
    appendJsonString(out, variable.label);
    out += ",\"kind\":";
    appendJsonString(out, variable.kind);
    out += ",\"format\":";
    appendJsonString(out, variable.format);
    if (variable.formatFamily == FormatFamily::sas) {
        out += ",\"formatFamily\":\"sas\""; // said only where it matters
    }
    out += ",\"labels\":";
    appendValueLabelsJson(out, variable.labels);
    out += ",\"ranges\":[";
    for (std::size_t i = 0; i < variable.ranges.size(); ++i) {
        if (i > 0) {
            out += ',';
        }
        // A range from 2.5 to 7.5 becomes [{"number":{"_0":2.5}},{"number":{"_0":7.5}}], the low
        // bound first; decodeVariable tells the bounds apart by position alone.
        out += '[';
        appendRangeBoundJson(out, variable.ranges[i].lo, infinite);
        out += ',';
        appendRangeBoundJson(out, variable.ranges[i].hi, infinite);
        out += ']';
    }
    out += "]}";
}

std::string cellJson(const Cell& cell) {
    std::string out;
    appendCellJson(out, cell);
    return out;
}

// Uses the default for open ends, so a variable with an infinite bound does not decode to an equal
// one.
std::string variableJson(const Variable& variable) {
    std::string out;
    appendVariableJson(out, variable);
    return out;
}

// The map is walked in the order of its keys, so equal maps give the same text. A set without
// labels still appears, as "name":{}.
std::string labelSetsJson(const std::map<std::string, ValueLabels>& labels) {
    std::string out = "{";
    bool firstSet = true;
    for (const auto& [name, set] : labels) {
        if (!firstSet) {
            out += ',';
        }
        firstSet = false;
        appendJsonString(out, name);
        out += ':';
        appendValueLabelsJson(out, set);
    }
    out += '}';
    return out;
}

std::map<std::string, ValueLabels> decodeLabelSetsJson(std::string_view json) {
    // Read as it is walked: a whole document's tree for a file's 165,000 labels reserved about
    // fifteen times their 6.7 MB, and was what set the window's peak memory.
    const simdjson::padded_string padded(json);
    // The document and the objects taken from it read from padded and through this parser during
    // the whole walk, so both must live until the last label is copied.
    simdjson::ondemand::parser parser;
    simdjson::ondemand::document document;
    simdjson::ondemand::object sets;
    const auto failed = [](simdjson::error_code error) {
        fail("the value labels", error);
    };
    if (auto error = parser.iterate(padded).get(document)) {
        failed(error);
    }
    if (auto error = document.get_object().get(sets)) {
        failed(error);
    }
    std::map<std::string, ValueLabels> labels;
    // The input is parsed as the loop advances, so a syntax error far into the text shows up only
    // when the walk gets there. That is why each step tests its own error; a throw drops the sets
    // gathered so far. Each key is read before its value, in the order the text holds them.
    for (auto set : sets) {
        std::string_view name;
        simdjson::ondemand::object entries;
        if (auto error = set.unescaped_key().get(name)) {
            failed(error);
        }
        // A set name that occurs twice adds to the same set instead of replacing it, and a value
        // repeated within it keeps the later label.
        ValueLabels& values = labels[std::string(name)];
        if (auto error = set.value().get_object().get(entries)) {
            failed(error);
        }
        for (auto entry : entries) {
            std::string_view value;
            std::string_view label;
            if (auto error = entry.unescaped_key().get(value)) {
                failed(error);
            }
            std::string key(value);
            if (auto error = entry.value().get_string().get(label)) {
                failed(error);
            }
            values[key] = std::string(label);
        }
    }
    return labels;
}

Cell decodeCellJson(std::string_view json) {
    return decodeDocument(json, "a cell", decodeCell);
}

Variable decodeVariableJson(std::string_view json) {
    return decodeDocument(json, "a variable", decodeVariable);
}

std::vector<Cell> decodeRowJson(std::string_view json) {
    return decodeDocument(json, "a row", decodeRow);
}

} // namespace lumetra
