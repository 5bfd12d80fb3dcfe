/*
 * Renders a finished comparison twice: as indented text for a person and as one JSON object for
 * programs. Both functions only read the comparison and build up a string of their own through
 * small append helpers, so they can be called in either order. Counts are full totals while the
 * lists beside them may be cut short, so the text marks what a list leaves out. The text skips
 * some sections that have nothing to tell; the JSON writes every member each time, empty lists and
 * zero counts included.
 */
#include "LumetraCore/compare/ComparisonText.h"

#include "LumetraCore/chart/ChartLayout.h"
#include "LumetraCore/model/JsonWriter.h"

namespace lumetra {

namespace {

// The singular is taken for exactly 1, so zero reads as a plural: "0 rows", "1 row", "2 rows".
std::string counted(std::int64_t count, const char* one, const char* many) {
    return groupedCount(count) + " " + (count == 1 ? one : many);
}

// The text goes between curly quotes as it is, with no escaping: the result is for reading, not
// for parsing.
std::string quoted(const std::string& text) {
    std::string out = "\u201C";
    out += text;
    out += "\u201D";
    return out;
}

// Writes one indented line, such as "  only in A: 3 (4, 8, 9)". With no sample rows the brackets
// are left out and the count stands alone.
void appendUnmatched(std::string& out, const char* heading, const UnmatchedRows& rows) {
    out += "  ";
    out += heading;
    out += ": ";
    out += groupedCount(rows.count);
    if (!rows.first.empty()) {
        out += " (";
        for (std::size_t i = 0; i < rows.first.size(); ++i) {
            out += i > 0 ? ", " : "";
            out += rows.first[i];
        }
        // The ellipsis shows that the list is a part: a count of 12 with 10 entries ends in ",
        // …)", a count of 10 with 10 entries in ")". std::ssize is signed, like the count, so the
        // comparison mixes no signedness.
        out += rows.count > std::ssize(rows.first) ? ", \u2026)" : ")";
    }
    out += '\n';
}

// Appends one member of an enclosing object and no comma, so the caller places the separators. The
// name is written unescaped and must be a plain literal. The count goes through std::to_string,
// since digit grouping would not be a valid JSON number.
void appendUnmatchedJson(std::string& out, const char* name, const UnmatchedRows& rows) {
    out += '"';
    out += name;
    out += "\":{\"count\":" + std::to_string(rows.count) + ",\"first\":[";
    for (std::size_t i = 0; i < rows.first.size(); ++i) {
        out += i > 0 ? "," : "";
        appendJsonString(out, rows.first[i]);
    }
    out += "]}";
}

// The comma goes before each element but the first, so an empty vector gives "[]".
void appendStrings(std::string& out, const std::vector<std::string>& texts) {
    out += '[';
    for (std::size_t i = 0; i < texts.size(); ++i) {
        out += i > 0 ? "," : "";
        appendJsonString(out, texts[i]);
    }
    out += ']';
}

} // namespace

std::string comparisonText(const TableComparison& comparison) {
    std::string out = "Comparing " + quoted(comparison.sourceA) + " (A, " +
                      counted(comparison.rowsA, "row", "rows") + ") with " +
                      quoted(comparison.sourceB) + " (B, " +
                      counted(comparison.rowsB, "row", "rows") + ")";
    if (!comparison.key.empty()) {
        out += ", rows matched by ";
        for (std::size_t i = 0; i < comparison.key.size(); ++i) {
            out += i > 0 ? ", " : "";
            out += comparison.key[i];
        }
    } else {
        out += ", rows matched by position";
    }
    out += ".\n";
    // The list also holds variables whose cells are all equal, so its size would overstate the "in
    // N variables" of the headline; those with a differing cell are counted instead.
    std::int64_t differingVariables = 0;
    for (const VariableDifferences& variable : comparison.variables) {
        differingVariables += variable.differing > 0 ? 1 : 0;
    }
    if (comparison.same()) {
        out += "They hold the same: the dictionaries agree and every cell is equal.\n";
    } else {
        // Duplicate and missing keys are summed over both files here: 2 in A and 1 in B read as "3
        // duplicate keys". The Rows section below splits them by file. Missing keys are mentioned
        // only when there are some.
        out += "They differ: " +
               counted(std::ssize(comparison.dictionary), "dictionary difference",
                       "dictionary differences") +
               ", " + counted(comparison.onlyInA.count, "row", "rows") + " only in A, " +
               counted(comparison.onlyInB.count, "row", "rows") + " only in B, " +
               counted(comparison.duplicateKeysA.count + comparison.duplicateKeysB.count,
                       "duplicate key", "duplicate keys") +
               (comparison.missingKeysA.count + comparison.missingKeysB.count > 0
                    ? ", " + counted(comparison.missingKeysA.count + comparison.missingKeysB.count,
                                     "row with a missing key", "rows with a missing key")
                    : std::string()) +
               ", " + counted(comparison.differingCells(), "differing cell", "differing cells") +
               " in " + counted(differingVariables, "variable", "variables") + ".\n";
    }

    out += "\nDictionary\n";
    if (comparison.dictionary.empty()) {
        out += "  the same\n";
    }
    for (const DictionaryDifference& difference : comparison.dictionary) {
        out += "  ";
        out += difference.variable.empty() ? std::string("the file") : difference.variable;
        out += ": " + difference.text + "\n";
    }
    for (const std::string& hint : comparison.renameHints) {
        out += "  hint: " + hint + " look like one variable renamed (same place and label)\n";
    }
    for (const std::string& name : comparison.notCompared) {
        out +=
            "  " + name + ": its cells are not compared (a number in one, a text in the other)\n";
    }

    out += "\nRows\n";
    out += "  matched: " + groupedCount(comparison.matchedRows) + "\n";
    appendUnmatched(out, "only in A", comparison.onlyInA);
    appendUnmatched(out, "only in B", comparison.onlyInB);
    // Duplicate and missing keys mean something only when rows are matched by key. The two
    // missing-key lines come as a pair, so one may show 0 when only the other file has such rows.
    if (!comparison.key.empty()) {
        appendUnmatched(out, "duplicate keys in A", comparison.duplicateKeysA);
        appendUnmatched(out, "duplicate keys in B", comparison.duplicateKeysB);
        if (comparison.missingKeysA.count + comparison.missingKeysB.count > 0) {
            appendUnmatched(out, "rows with a missing key in A", comparison.missingKeysA);
            appendUnmatched(out, "rows with a missing key in B", comparison.missingKeysB);
        }
    }

    out += "\nCells\n";
    // An empty comparison must not read as "every cell is equal", so it is tested first. When no
    // row matched and no variable is shared, the rows are the reason given.
    if (comparison.matchedRows == 0 || comparison.variables.empty()) {
        out += comparison.matchedRows == 0 ? "  no rows matched: no cell was compared\n"
                                           : "  no variable in both: no cell was compared\n";
    } else if (comparison.differingCells() == 0) {
        out += "  every compared cell is equal (" +
               counted(std::ssize(comparison.variables), "variable", "variables") + ")\n";
    }
    // Gathered during the loop and printed as notes after all the variables.
    std::vector<std::string> asFloats;
    std::vector<std::string> asDates;
    for (const VariableDifferences& variable : comparison.variables) {
        if (variable.asFloat32) {
            asFloats.push_back(variable.variable);
        }
        if (variable.datesConverted) {
            asDates.push_back(variable.variable);
        }
        // This skip must stay below the two checks above: a variable with no differing cell still
        // needs its note, because the note explains how its cells came to count as equal.
        if (variable.differing == 0) {
            continue;
        }
        out += "  " + variable.variable + ": " +
               counted(variable.differing, "cell differs", "cells differ") + "\n";
        for (const CellDifference& cell : variable.first) {
            out += "    row " + std::to_string(cell.rowA);
            // B's row is shown only where it departs from A's: rows 5 and 7 give "row 5 (B: 7)",
            // rows 5 and 5 just "row 5".
            if (cell.rowB != cell.rowA) {
                out += " (B: " + std::to_string(cell.rowB) + ")";
            }
            if (!cell.key.empty()) {
                out += " [" + cell.key + "]";
            }
            out += ": " + cell.valueA + " \u2192 " + cell.valueB + "\n";
        }
        // With 25 differing cells and 10 listed, this adds "… and 15 more".
        if (variable.differing > std::ssize(variable.first)) {
            out += "    \u2026 and " +
                   groupedCount(variable.differing - std::ssize(variable.first)) + " more\n";
        }
    }
    if (!asFloats.empty()) {
        out += "\nNumbers of ";
        for (std::size_t i = 0; i < asFloats.size(); ++i) {
            out += i > 0 ? ", " : "";
            out += asFloats[i];
        }
        out += " are stored as 4-byte floats on one side: they are equal when they are the same "
               "float.\n";
    }
    if (!asDates.empty()) {
        out += "\nDates of ";
        for (std::size_t i = 0; i < asDates.size(); ++i) {
            out += i > 0 ? ", " : "";
            out += asDates[i];
        }
        out += " count from other epochs in the two packages: they are compared as the dates "
               "and times they are.\n";
    }
    return out;
}

// Builds the JSON by hand, in a fixed order of members. appendJsonString supplies the quotes
// around each string, so none are written here for values.
std::string comparisonJson(const TableComparison& comparison) {
    std::string out = "{\"a\":";
    appendJsonString(out, comparison.sourceA);
    out += ",\"b\":";
    appendJsonString(out, comparison.sourceB);
    out += ",\"same\":";
    out += comparison.same() ? "true" : "false";
    out += ",\"key\":";
    appendStrings(out, comparison.key);
    // The trailing comma leaves the "rows" object open for the six unmatched groups that follow;
    // the "}" before "dictionary" closes it.
    out += ",\"rows\":{\"a\":" + std::to_string(comparison.rowsA) +
           ",\"b\":" + std::to_string(comparison.rowsB) +
           ",\"matched\":" + std::to_string(comparison.matchedRows) + ",";
    appendUnmatchedJson(out, "onlyInA", comparison.onlyInA);
    out += ',';
    appendUnmatchedJson(out, "onlyInB", comparison.onlyInB);
    out += ',';
    appendUnmatchedJson(out, "duplicateKeysA", comparison.duplicateKeysA);
    out += ',';
    appendUnmatchedJson(out, "duplicateKeysB", comparison.duplicateKeysB);
    out += ',';
    appendUnmatchedJson(out, "missingKeysA", comparison.missingKeysA);
    out += ',';
    appendUnmatchedJson(out, "missingKeysB", comparison.missingKeysB);
    out += "},\"dictionary\":[";
    for (std::size_t i = 0; i < comparison.dictionary.size(); ++i) {
        const DictionaryDifference& difference = comparison.dictionary[i];
        out += i > 0 ? ",{\"aspect\":" : "{\"aspect\":";
        appendJsonString(out, difference.aspect);
        out += ",\"variable\":";
        appendJsonString(out, difference.variable);
        out += ",\"text\":";
        appendJsonString(out, difference.text);
        out += '}';
    }
    out += "],\"renameHints\":";
    appendStrings(out, comparison.renameHints);
    out += ",\"notCompared\":";
    appendStrings(out, comparison.notCompared);
    out += ",\"variables\":[";
    // Unlike the text, this lists variables without a differing cell too, with a count of 0 and an
    // empty "first".
    for (std::size_t i = 0; i < comparison.variables.size(); ++i) {
        const VariableDifferences& variable = comparison.variables[i];
        out += i > 0 ? ",{\"name\":" : "{\"name\":";
        appendJsonString(out, variable.variable);
        // The full count, which may exceed the length of "first"; a reader finds out that the list
        // was cut by comparing the two.
        out += ",\"differing\":" + std::to_string(variable.differing);
        out += ",\"asFloat32\":";
        out += variable.asFloat32 ? "true" : "false";
        out += ",\"datesConverted\":";
        out += variable.datesConverted ? "true" : "false";
        out += ",\"first\":[";
        for (std::size_t j = 0; j < variable.first.size(); ++j) {
            const CellDifference& cell = variable.first[j];
            out += j > 0 ? "," : "";
            out += "{\"rowA\":" + std::to_string(cell.rowA) +
                   ",\"rowB\":" + std::to_string(cell.rowB) + ",\"key\":";
            appendJsonString(out, cell.key);
            out += ",\"a\":";
            appendJsonString(out, cell.valueA);
            out += ",\"b\":";
            appendJsonString(out, cell.valueB);
            out += '}';
        }
        // Closes the "first" array and then this variable's object; the "]}" after the loop closes
        // the "variables" array and the whole document.
        out += "]}";
    }
    out += "]}\n";
    return out;
}

} // namespace lumetra
