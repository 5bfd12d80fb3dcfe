/*
 * Turns the details of a TableDictionary into one compact JSON text and back. Encoding appends
 * everything to a single string and passes over what is empty or unknown. Decoding parses with
 * simdjson and assigns straight into the caller's dictionary, pairing the variables with their
 * objects by position alone. The two directions must agree on the member names, since an unknown
 * one at the top or in a variable is an error. Each mismatch ends in fail, which throws.
 */
#include "LumetraCore/model/DictionaryDetails.h"

#include "LumetraCore/model/JsonError.h"
#include "LumetraCore/model/JsonWriter.h"

#include <simdjson.h>

namespace lumetra {

namespace {

// An empty list still gives "[]", so a caller that wants the member left out tests for emptiness
// first.
void appendStrings(std::string& out, const std::vector<std::string>& texts) {
    out += '[';
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i != 0) {
            out += ',';
        }
        appendJsonString(out, texts[i]);
    }
    out += ']';
}

void appendAttributes(std::string& out, const Attributes& attributes) {
    out += '[';
    for (std::size_t i = 0; i < attributes.size(); ++i) {
        out += i == 0 ? "{\"name\":" : ",{\"name\":";
        appendJsonString(out, attributes[i].name);
        out += ",\"values\":";
        appendStrings(out, attributes[i].values);
        out += '}';
    }
    out += ']';
}

// The flag lets a caller skip optional members in any combination and still get the commas right:
// the first call writes "measure": and the next one ,"width": with the comma in front. The key
// goes out unescaped, so it must be a plain literal.
void appendMember(std::string& out, bool& first, std::string_view key) {
    out += first ? "\"" : ",\"";
    first = false;
    out += key;
    out += "\":";
}

// A variable without details becomes {} and is not left out, because the decoder finds a
// variable's object by its position in the array.
void appendVariableDetails(std::string& out, const Variable& variable) {
    out += '{';
    bool first = true;
    const VariableLayout& layout = variable.layout;
    if (layout.measure != Measure::unknown) {
        appendMember(out, first, "measure");
        appendJsonString(out, measureKey(layout.measure));
    }
    // A width of 0 means that there is none, so it is never written; the decoder then leaves the
    // variable's width as it was.
    if (layout.width != 0) {
        appendMember(out, first, "width");
        out += std::to_string(layout.width);
    }
    if (layout.alignment != Alignment::unknown) {
        appendMember(out, first, "alignment");
        appendJsonString(out, alignmentKey(layout.alignment));
    }
    if (!variable.attributes.empty()) {
        appendMember(out, first, "attributes");
        appendAttributes(out, variable.attributes);
    }
    out += '}';
}

// Name, label, kind and variables are written even when empty, because decodeResponseSet demands
// all four. The counted value and the answer labels go only with dichotomies, the one kind for
// which they are read back.
void appendResponseSet(std::string& out, const ResponseSet& set) {
    out += "{\"name\":";
    appendJsonString(out, set.name);
    out += ",\"label\":";
    appendJsonString(out, set.label);
    const bool dichotomies = set.kind == ResponseSet::Kind::dichotomies;
    out += dichotomies ? ",\"kind\":\"dichotomies\"" : ",\"kind\":\"categories\"";
    if (dichotomies) {
        out += ",\"countedValue\":";
        appendJsonString(out, set.countedValue);
        out += set.answerLabels == ResponseSet::AnswerLabels::countedValueLabels
                   ? ",\"answerLabels\":\"countedValueLabels\""
                   : ",\"answerLabels\":\"variableLabels\"";
    }
    out += ",\"variables\":";
    appendStrings(out, set.variables);
    out += '}';
}

// Decoding.

[[noreturn]] void fail(std::string_view what) {
    // The argument stands between the colon and the full stop, so callers pass a fragment without
    // punctuation. As the function never returns, code after a failed test may use the value it
    // tested.
    throw JsonDecodingError("Cannot decode the dictionary's details: " + std::string(what) + ".");
}

// simdjson hands an error along a chain of calls, so a missing key, a wrong type or text that does
// not parse all show up here in one test. For object["name"].get_string() without a "name", get
// reports the missing field and the sentence ends in the caller's words.
template <typename T, typename Result> T take(Result&& result, std::string_view what) {
    T value;
    if (std::forward<Result>(result).get(value) != simdjson::SUCCESS) {
        fail(what);
    }
    return value;
}

std::vector<std::string> decodeStrings(simdjson::dom::element element, std::string_view what) {
    std::vector<std::string> texts;
    for (auto item : take<simdjson::dom::array>(element.get_array(), what)) {
        // The text is copied into a string of its own, because the view points into memory of the
        // parser, which ends with applyDictionaryDetailsJson.
        texts.emplace_back(take<std::string_view>(item.get_string(), what));
    }
    return texts;
}

// Both the name and the values of an attribute are required, though the list of values may be
// empty. The same form serves a variable's attributes and the file's.
Attributes decodeAttributes(simdjson::dom::element element) {
    Attributes attributes;
    for (auto item : take<simdjson::dom::array>(element.get_array(), "attributes")) {
        auto object = take<simdjson::dom::object>(item.get_object(), "an attribute");
        Attribute attribute;
        attribute.name = take<std::string_view>(object["name"].get_string(), "an attribute");
        attribute.values = decodeStrings(
            take<simdjson::dom::element>(object["values"], "an attribute"), "an attribute");
        attributes.push_back(std::move(attribute));
    }
    return attributes;
}

// Walks the members that are present instead of asking for each one, so a detail left out keeps
// the value the variable already had, and a member of another name is noticed.
void decodeVariableDetails(simdjson::dom::element element, Variable& variable) {
    auto object = take<simdjson::dom::object>(element.get_object(), "a variable");
    for (auto field : object) {
        if (field.key == "measure") {
            const auto measure =
                measureOfKey(take<std::string_view>(field.value.get_string(), "measure"));
            if (!measure) {
                fail("an unknown measure");
            }
            variable.layout.measure = *measure;
        } else if (field.key == "alignment") {
            const auto alignment =
                alignmentOfKey(take<std::string_view>(field.value.get_string(), "alignment"));
            if (!alignment) {
                fail("an unknown alignment");
            }
            variable.layout.alignment = *alignment;
        } else if (field.key == "width") {
            // Read as 64 bits and compared before the cast, so that 4294967296 is refused and does
            // not wrap around to 0. A negative or fractional width already fails in get_uint64.
            const auto width = take<std::uint64_t>(field.value.get_uint64(), "a width");
            if (width > UINT32_MAX) {
                fail("a width out of range");
            }
            variable.layout.width = static_cast<std::uint32_t>(width);
        } else if (field.key == "attributes") {
            variable.attributes = decodeAttributes(field.value);
        } else {
            fail("an unknown member of a variable");
        }
    }
}

ResponseSet decodeResponseSet(simdjson::dom::element element) {
    auto object = take<simdjson::dom::object>(element.get_object(), "a response set");
    ResponseSet set;
    set.name = take<std::string_view>(object["name"].get_string(), "a response set");
    set.label = take<std::string_view>(object["label"].get_string(), "a response set");
    const auto kind = take<std::string_view>(object["kind"].get_string(), "a response set");
    // The word is checked first because "categories" assigns nothing below: set.kind then keeps
    // its default, which therefore has to be categories.
    if (kind != "categories" && kind != "dichotomies") {
        fail("a response set of an unknown kind");
    }
    if (kind == "dichotomies") {
        set.kind = ResponseSet::Kind::dichotomies;
        set.countedValue =
            take<std::string_view>(object["countedValue"].get_string(), "a response set");
        const auto labels =
            take<std::string_view>(object["answerLabels"].get_string(), "a response set");
        if (labels != "variableLabels" && labels != "countedValueLabels") {
            fail("a response set's answer labels");
        }
        // Here too only one of the two words assigns; "variableLabels" relies on the default of
        // answerLabels.
        if (labels == "countedValueLabels") {
            set.answerLabels = ResponseSet::AnswerLabels::countedValueLabels;
        }
    }
    set.variables =
        decodeStrings(take<simdjson::dom::element>(object["variables"], "a set"), "a response set");
    // Everything that counts a set counts over its variables, and finds it by its name: the
    // reader leaves out a set without either, so one that arrives so is no report of a file.
    if (set.variables.empty() || set.name.empty()) {
        fail("a response set without variables or a name");
    }
    return set;
}

} // namespace

// Tests the file-wide fields first and then looks for the first variable with a layout or
// attributes. These are the fields dictionaryDetailsJson writes, so a detail added there needs its
// test here as well.
bool hasDictionaryDetails(const TableDictionary& dictionary) {
    if (!dictionary.documents.empty() || !dictionary.weightVariable.empty() ||
        !dictionary.fileAttributes.empty() || !dictionary.responseSets.empty() ||
        !dictionary.warnings.empty() || !dictionary.cutShort.empty()) {
        return true;
    }
    for (const Variable& variable : dictionary.variables) {
        if (!variable.layout.empty() || !variable.attributes.empty()) {
            return true;
        }
    }
    return false;
}

// The "variables" array is written even when it is empty, which lets each later member begin with
// a comma without asking whether it is the first. Two plain variables and nothing else give
// {"variables":[{},{}]}.
std::string dictionaryDetailsJson(const TableDictionary& dictionary) {
    std::string out = "{\"variables\":[";
    for (std::size_t i = 0; i < dictionary.variables.size(); ++i) {
        if (i != 0) {
            out += ',';
        }
        appendVariableDetails(out, dictionary.variables[i]);
    }
    out += ']';
    if (!dictionary.documents.empty()) {
        out += ",\"documents\":";
        appendStrings(out, dictionary.documents);
    }
    if (!dictionary.weightVariable.empty()) {
        out += ",\"weight\":";
        appendJsonString(out, dictionary.weightVariable);
    }
    if (!dictionary.fileAttributes.empty()) {
        out += ",\"attributes\":";
        appendAttributes(out, dictionary.fileAttributes);
    }
    if (!dictionary.responseSets.empty()) {
        out += ",\"responseSets\":[";
        for (std::size_t i = 0; i < dictionary.responseSets.size(); ++i) {
            if (i != 0) {
                out += ',';
            }
            appendResponseSet(out, dictionary.responseSets[i]);
        }
        out += ']';
    }
    if (!dictionary.warnings.empty()) {
        out += ",\"warnings\":";
        appendStrings(out, dictionary.warnings);
    }
    if (!dictionary.cutShort.empty()) {
        out += ",\"cutShort\":";
        appendJsonString(out, dictionary.cutShort);
    }
    out += '}';
    return out;
}

// A member that is present replaces the dictionary's value, and one that is absent leaves it
// alone. Members are applied as they are met, so after an exception those before the failing one
// have already been set.
void applyDictionaryDetailsJson(std::string_view json, TableDictionary& dictionary) {
    // The parser owns the parsed document, so it has to outlive root and every view taken from it.
    simdjson::dom::parser parser;
    auto root = take<simdjson::dom::object>(parser.parse(json.data(), json.size()).get_object(),
                                            "it is no JSON object");
    for (auto field : root) {
        if (field.key == "variables") {
            auto variables = take<simdjson::dom::array>(field.value.get_array(), "variables");
            // Equal counts are what keeps the index in the loop below inside dictionary.variables,
            // so this test must come before it.
            if (variables.size() != dictionary.variables.size()) {
                fail("it describes another number of variables");
            }
            std::size_t i = 0;
            for (auto item : variables) {
                decodeVariableDetails(item, dictionary.variables[i++]);
            }
        } else if (field.key == "documents") {
            dictionary.documents = decodeStrings(field.value, "documents");
        } else if (field.key == "weight") {
            dictionary.weightVariable = take<std::string_view>(field.value.get_string(), "weight");
        } else if (field.key == "attributes") {
            dictionary.fileAttributes = decodeAttributes(field.value);
        } else if (field.key == "responseSets") {
            // Sets are added one at a time, so the old ones have to go first; the other lists are
            // replaced whole by assignment.
            dictionary.responseSets.clear();
            for (auto item : take<simdjson::dom::array>(field.value.get_array(), "sets")) {
                dictionary.responseSets.push_back(decodeResponseSet(item));
            }
        } else if (field.key == "warnings") {
            dictionary.warnings = decodeStrings(field.value, "warnings");
        } else if (field.key == "cutShort") {
            dictionary.cutShort = take<std::string_view>(field.value.get_string(), "cutShort");
        } else {
            fail("an unknown member");
        }
    }
}

} // namespace lumetra
