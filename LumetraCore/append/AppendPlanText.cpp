/*
 * Renders a finished append plan in two forms: a report to read and a JSON object for programs.
 * Both only read the plan, and both walk the dictionary's variables and the plan's origins by one
 * shared index, so origins needs an entry for each variable, in the same order. File indices held
 * in an origin point into the plan's file list in the same way. The two forms share the helpers
 * that name a variable's kind and find the files lacking it, so they agree on both.
 */
#include "LumetraCore/append/AppendPlanText.h"

#include "LumetraCore/model/DateText.h"
#include "LumetraCore/model/JsonWriter.h"
#include "OrvoKit/Utf8.h"

#include <algorithm>

namespace lumetra {

namespace {

// Texts are sorted out first, so only a numeric variable is judged by its format: one displayed as
// a date is a "date", any other a "number". The view returned points at a literal and stays valid.
std::string_view kindWord(const Variable& variable) {
    if (!variable.isNumeric()) {
        return "text";
    }
    return dateDisplayOf(variable.format, variable.formatFamily).isDate() ? "date" : "number";
}

// Gives indices in the files' order, not names. A variable no file has would list every file here,
// so callers look at firstFile first.
std::vector<std::size_t> filesLacking(const VariableOrigin& origin) {
    std::vector<std::size_t> lacking;
    for (std::size_t file = 0; file < origin.parts.size(); ++file) {
        if (!origin.parts[file].column) {
            lacking.push_back(file);
        }
    }
    return lacking;
}

std::string padded(std::string text, std::size_t width) {
    // Widths count characters, not the bytes of a name in another script.
    std::size_t characters = 0;
    for (unsigned char c : text) {
        // A UTF-8 continuation byte has the bits 10xxxxxx and is not counted. "é" is C3 A9: C3
        // counts, A9 does not, so two bytes make one character.
        characters += (c & 0xC0) != 0x80 ? 1 : 0;
    }
    // Text already at or over the width is returned whole, never cut; the test also keeps the
    // unsigned subtraction from wrapping.
    if (characters < width) {
        text.append(width - characters, ' ');
    }
    return text;
}

std::string findingsText(const AppendPlan& plan) {
    std::string out;
    if (plan.findings.empty()) {
        out += "The files' dictionaries agree.\n";
    } else {
        out += "Findings (" + std::to_string(plan.findings.size()) + "):\n";
        for (const AppendFinding& finding : plan.findings) {
            out += "  " + finding.sentence + "\n";
        }
    }
    // The refusal is asked for separately from the findings and ends the block, whichever branch
    // ran above.
    if (const std::string refusal = plan.refusal(); !refusal.empty()) {
        out += refusal + "\n";
    }
    return out;
}

} // namespace

// These words go into the JSON, so changing one changes the output for its readers. Two differ
// from their enumerators: missingValues and variableLabel gain "Conflict".
std::string_view findingKindName(AppendFindingKind kind) {
    switch (kind) {
    case AppendFindingKind::absent:
        return "absent";
    case AppendFindingKind::widened:
        return "widened";
    case AppendFindingKind::labelConflict:
        return "labelConflict";
    case AppendFindingKind::missingValues:
        return "missingValuesConflict";
    case AppendFindingKind::variableLabel:
        return "variableLabelConflict";
    case AppendFindingKind::nameCase:
        return "nameCase";
    case AppendFindingKind::datesAndNumbers:
        return "datesAndNumbers";
    case AppendFindingKind::numbersAsTexts:
        return "numbersAsTexts";
    case AppendFindingKind::numbersAndTexts:
        return "numbersAndTexts";
    case AppendFindingKind::weightDropped:
        return "weightDropped";
    case AppendFindingKind::repeatedFile:
        return "repeatedFile";
    }
    // Reached only by a value outside the enumerators. With no default case, a compiler can warn
    // when a new kind is left out of the switch.
    return "";
}

std::string appendPlanText(const AppendPlan& plan, bool findingsFirst) {
    const std::vector<Variable>& variables = plan.dictionary.variables;
    std::string out =
        std::to_string(plan.files.size()) + (plan.files.size() == 1 ? " file, " : " files, ") +
        std::to_string(variables.size()) + (variables.size() == 1 ? " variable" : " variables") +
        (plan.dictionary.weightVariable.empty()
             ? std::string()
             : ", weighted by " + orvo::printableText(plan.dictionary.weightVariable)) +
        ".\n";
    if (findingsFirst) {
        out += findingsText(plan);
    }
    out += "Files:\n";
    // The last file's number is the longest, so the padding below cannot go negative: with 12
    // files the width is 2 and file 3 gets one space before it.
    const std::size_t numberWidth = std::to_string(plan.files.size()).size();
    for (std::size_t file = 0; file < plan.files.size(); ++file) {
        const std::string number = std::to_string(file + 1);
        out += "  " + std::string(numberWidth - number.size(), ' ') + number + "  " +
               orvo::printableText(plan.files[file]) + "\n";
    }
    // The name column is 4 to 32 wide. A 40-byte name counts as 32 here, yet is printed whole and
    // pushes the rest of its row right.
    std::size_t nameWidth = 4;
    for (const Variable& variable : variables) {
        nameWidth = std::max(nameWidth, std::min<std::size_t>(variable.name.size(), 32));
    }
    out += "Variables:\n";
    for (std::size_t column = 0; column < variables.size(); ++column) {
        const Variable& variable = variables[column];
        const VariableOrigin& origin = plan.origins[column];
        out += "  " + padded(orvo::printableText(variable.name), nameWidth) + "  " +
               padded(std::string(kindWord(variable)), 6) + "  ";
        if (!origin.firstFile) {
            // An empty sourceColumn equals no column, so such a variable is just "added".
            out += plan.sourceColumn == column ? "added: the file each row comes from" : "added";
        } else {
            out += "from " + orvo::printableText(plan.files[*origin.firstFile]);
            const std::vector<std::size_t> lacking = filesLacking(origin);
            if (!lacking.empty()) {
                out += lacking.size() == 1
                           ? ", not in " + orvo::printableText(plan.files[lacking.front()])
                           : ", not in " + std::to_string(lacking.size()) + " files";
            }
        }
        out += "\n";
    }
    return findingsFirst ? out : out + findingsText(plan);
}

std::string appendPlanJson(const AppendPlan& plan) {
    std::string out = "{\"files\":[";
    for (std::size_t file = 0; file < plan.files.size(); ++file) {
        out += file > 0 ? "," : "";
        appendJsonString(out, plan.files[file]);
    }
    out += "],\"variables\":[";
    const std::vector<Variable>& variables = plan.dictionary.variables;
    for (std::size_t column = 0; column < variables.size(); ++column) {
        const VariableOrigin& origin = plan.origins[column];
        out += column > 0 ? ",{\"name\":" : "{\"name\":";
        appendJsonString(out, variables[column].name);
        out += ",\"kind\":";
        appendJsonString(out, kindWord(variables[column]));
        out += ",\"from\":";
        if (origin.firstFile) {
            appendJsonString(out, plan.files[*origin.firstFile]);
        } else {
            out += "null";
        }
        out += ",\"absentFrom\":[";
        // Without this test a variable that no file has would be reported as absent from all of
        // them; its list stays empty instead.
        if (origin.firstFile) {
            bool first = true;
            for (std::size_t file : filesLacking(origin)) {
                out += first ? "" : ",";
                first = false;
                appendJsonString(out, plan.files[file]);
            }
        }
        out += "]}";
    }
    out += "],\"findings\":[";
    for (std::size_t i = 0; i < plan.findings.size(); ++i) {
        const AppendFinding& finding = plan.findings[i];
        out += i > 0 ? ",{\"kind\":" : "{\"kind\":";
        appendJsonString(out, findingKindName(finding.kind));
        out += ",\"variable\":";
        // An empty name means the finding concerns the files as a whole, written as null rather
        // than "".
        if (finding.variable.empty()) {
            out += "null";
        } else {
            appendJsonString(out, finding.variable);
        }
        out += ",\"sentence\":";
        appendJsonString(out, finding.sentence);
        out += "}";
    }
    out += "],\"refusal\":";
    if (const std::string refusal = plan.refusal(); !refusal.empty()) {
        appendJsonString(out, refusal);
    } else {
        out += "null";
    }
    return out + "}";
}

} // namespace lumetra
