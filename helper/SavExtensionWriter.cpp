/*
 * Builds the extension records of a dictionary being written and puts them into its finished
 * bytes. Each kind of content is first gathered into a payload, which is then framed with the
 * record's four leading numbers; content that comes out empty makes no record. The insertion finds
 * its place by walking the dictionary, which must therefore already be complete up to its end
 * record. Numbers are written in the machine's own byte order, so the dictionary around them has
 * to use the same.
 */
#include "helper/SavExtensionWriter.h"

#include "helper/SavDictionaryWalk.h"

#include <algorithm>
#include <cstring>

namespace lumetra::helper {

namespace {

// name('value'\n'value'\n)…
std::string attributeText(const Attributes& attributes) {
    // Writes the form attributeList reads back: Unit with the values kg and g becomes
    // "Unit('kg'\n'g'\n)".
    std::string text;
    for (const Attribute& attribute : attributes) {
        text.append(attribute.name).append("(");
        for (const std::string& value : attribute.values) {
            text.append("'").append(value).append("'\n");
        }
        text.append(")");
    }
    return text;
}

// The length is in bytes, so "é" in UTF-8 becomes "2 é". An empty text becomes "0 ", whose space
// readers still expect.
std::string counted(std::string_view text) {
    std::string out = std::to_string(text.size());
    out.append(" ").append(text);
    return out;
}

std::string lowerCase(std::string text) {
    // Changes ASCII letters only, whatever the locale, so the bytes of multi-byte UTF-8 characters
    // stay whole.
    std::transform(text.begin(), text.end(), text.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return text;
}

} // namespace

std::string savExtensionRecord(std::int32_t subtype, std::string_view payload) {
    std::string bytes;
    // Type, subtype, element size and count. With elements of 1 byte the count is the payload's
    // size, so a 5-byte payload makes a record of 16 + 5 = 21 bytes.
    for (std::int32_t field :
         {std::int32_t{7}, subtype, std::int32_t{1}, static_cast<std::int32_t>(payload.size())}) {
        bytes.append(reinterpret_cast<const char*>(&field), 4);
    }
    bytes += payload;
    return bytes;
}

// An ordinary value label record has 8 bytes for each value, too few for these texts. A negative
// labelSet means no set; ruling it out here is what lets longStringLabels use it as an index.
bool takesLongStringLabels(const TargetVariable& variable) {
    return variable.storage == TargetStorage::text && variable.width > 8 && variable.labelSet >= 0;
}

namespace {

// The length goes out as a 4-byte number, unlike counted(), which writes it as digits.
void appendCounted(std::string& out, std::string_view bytes) {
    const auto length = static_cast<std::int32_t>(bytes.size());
    out.append(reinterpret_cast<const char*>(&length), 4);
    out.append(bytes);
}

void appendInt(std::string& out, std::int32_t value) {
    out.append(reinterpret_cast<const char*>(&value), 4);
}

std::string longStringLabels(const TargetDictionary& target) {
    std::string payload;
    for (const TargetVariable& variable : target.variables) {
        if (!takesLongStringLabels(variable)) {
            continue;
        }
        const TargetLabelSet& set = target.labelSets[static_cast<std::size_t>(variable.labelSet)];
        // Gathered first because their number is written ahead of them, and a variable with none
        // left must leave no trace in the payload.
        std::vector<const TargetLabel*> labels;
        for (const TargetLabel& label : set.labels) {
            // A key wider than the variable matches none of its values.
            if (label.key == TargetLabel::Key::text && label.text.size() <= variable.width) {
                labels.push_back(&label);
            }
        }
        if (labels.empty()) {
            continue;
        }
        appendCounted(payload, variable.name);
        appendInt(payload, static_cast<std::int32_t>(variable.width));
        appendInt(payload, static_cast<std::int32_t>(labels.size()));
        for (const TargetLabel* label : labels) {
            std::string value = label->text;
            // Pads to the full width and never cuts, as longer keys were left out above: "abc" for
            // a width of 10 gets seven spaces.
            value.resize(variable.width, ' ');
            appendCounted(payload, value);
            appendCounted(payload, label->label);
        }
    }
    return payload;
}

} // namespace

// shortNames runs parallel to target.variables: the name at an index belongs to the variable at
// that index.
std::string savExtensionRecords(const TargetDictionary& target,
                                const std::vector<std::string>& shortNames) {
    std::string records;
    if (const std::string labels = longStringLabels(target); !labels.empty()) {
        records += savExtensionRecord(21, labels);
    }
    std::string sets;
    std::string extendedSets;
    for (const ResponseSet& set : target.responseSets) {
        // A dichotomy set $a counting "5", labelled "abc", over V1 becomes "$a=D1 5 3 abc v1".
        std::string line = set.name + "=";
        const bool extended = set.kind == ResponseSet::Kind::dichotomies &&
                              set.answerLabels == ResponseSet::AnswerLabels::countedValueLabels;
        if (set.kind == ResponseSet::Kind::categories) {
            line += "C ";
        } else if (extended) {
            line.append("E 11 ").append(counted(set.countedValue)).append(" ");
        } else {
            line.append("D").append(counted(set.countedValue)).append(" ");
        }
        line += counted(set.label);
        // One variable that is not found, or has no short name, drops the whole set without a
        // warning, so no set is written with part of its variables.
        bool complete = true;
        for (const std::string& name : set.variables) {
            const auto found =
                std::find_if(target.variables.begin(), target.variables.end(),
                             [&](const TargetVariable& variable) { return variable.name == name; });
            const auto index = static_cast<std::size_t>(found - target.variables.begin());
            if (found == target.variables.end() || index >= shortNames.size()) {
                complete = false;
                break;
            }
            line.append(" ").append(lowerCase(shortNames[index])); // as SPSS and PSPP write them
        }
        if (complete) {
            (extended ? extendedSets : sets).append(line).append("\n");
        }
    }
    if (!sets.empty()) {
        records += savExtensionRecord(7, sets);
    }
    if (!extendedSets.empty()) {
        records += savExtensionRecord(19, extendedSets);
    }
    if (!target.fileAttributes.empty()) {
        records += savExtensionRecord(17, attributeText(target.fileAttributes));
    }
    std::string variableAttributes;
    for (const TargetVariable& variable : target.variables) {
        if (!variable.attributes.empty()) {
            // The slash goes between entries only, so none leads or trails.
            variableAttributes.append(variableAttributes.empty() ? "" : "/")
                .append(variable.name)
                .append(":")
                .append(attributeText(variable.attributes));
        }
    }
    if (!variableAttributes.empty()) {
        records += savExtensionRecord(18, variableAttributes);
    }
    return records;
}

bool insertBeforeDictionaryEnd(std::string& dictionary, std::string_view records) {
    DictionaryInMemory file(dictionary);
    // The walk needs a visitor, but only the position where it stops matters here.
    struct Nothing {
        void variable(std::int32_t, std::uint64_t) {}
        void extension(std::uint64_t, std::uint64_t, std::int32_t) {}
    };
    // On failure the dictionary is left as it was.
    if (!walkSavDictionary(file, Nothing{})) {
        return false;
    }
    // The walk stops after the end record's 4-byte type and 4 bytes of filler: from offset 500 the
    // records go in at 492.
    dictionary.insert(file.offset() - 8, records); // before record 999 and its filler
    return true;
}

} // namespace lumetra::helper
