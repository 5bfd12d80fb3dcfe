#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lumetra {

// What a comparison of two tables may leave out.
struct ComparisonOptions {
    // Key variables matching rows (empty: rows by position).
    std::vector<std::string> key;
    // Numbers within either tolerance of each other are equal.
    double tolerance = 0;
    double relativeTolerance = 0;
    // How many differing cells a variable lists (all are counted).
    std::size_t limit = 10;
    // Aspects left out: value labels and labels, display formats, layout (measure, width,
    // alignment), the order of the variables.
    bool ignoreLabels = false;
    bool ignoreFormats = false;
    bool ignoreLayout = false;
    bool ignoreOrder = false;
};

// One difference of the dictionaries: what it is about ("variables", "label", "value labels",
// "missing values", "measure" …), the variable it concerns ("" for the file), and a sentence.
struct DictionaryDifference {
    std::string aspect;
    std::string variable;
    std::string text;

    friend bool operator==(const DictionaryDifference&, const DictionaryDifference&) = default;
};

// A cell that differs: its row in each file (from 1), the key's text when matched by key, and
// both values as the grid shows them.
struct CellDifference {
    std::int64_t rowA = 0;
    std::int64_t rowB = 0;
    std::string key;
    std::string valueA;
    std::string valueB;

    friend bool operator==(const CellDifference&, const CellDifference&) = default;
};

// A variable both files have, whose cells were compared.
struct VariableDifferences {
    std::string variable;
    std::int64_t differing = 0;
    std::vector<CellDifference> first; // at most ComparisonOptions::limit of them
    // Equality took the 4-byte float one side stores its numbers in.
    bool asFloat32 = false;
    // The two hold dates of two packages (other epochs, other units), compared as dates.
    bool datesConverted = false;

    friend bool operator==(const VariableDifferences&, const VariableDifferences&) = default;
};

// Rows of one file that the other has no match for, or whose key is not unique.
struct UnmatchedRows {
    std::int64_t count = 0;
    std::vector<std::string> first; // their keys (or row numbers), at most the limit

    friend bool operator==(const UnmatchedRows&, const UnmatchedRows&) = default;
};

struct TableComparison {
    std::string sourceA;
    std::string sourceB;
    std::int64_t rowsA = 0;
    std::int64_t rowsB = 0;
    std::vector<std::string> key;
    std::vector<DictionaryDifference> dictionary;
    // Renamed-looking pairs: a variable only in A and one only in B at the same place with the
    // same label ("q1 → Q1_new"); a hint, not a finding.
    std::vector<std::string> renameHints;
    std::int64_t matchedRows = 0;
    UnmatchedRows onlyInA;
    UnmatchedRows onlyInB;
    UnmatchedRows duplicateKeysA;
    UnmatchedRows duplicateKeysB;
    // Rows whose key holds a missing value: they identify nothing, and are not compared.
    UnmatchedRows missingKeysA;
    UnmatchedRows missingKeysB;
    // Every common variable compared, in A's order; those without a differing cell included.
    std::vector<VariableDifferences> variables;
    // Common variables whose cells could not be compared (a number in one, a text in the other).
    std::vector<std::string> notCompared;

    std::int64_t differingCells() const;
    // Whether the two hold the same: no difference of dictionary, rows or cells.
    bool same() const;

    friend bool operator==(const TableComparison&, const TableComparison&) = default;
};

} // namespace lumetra
