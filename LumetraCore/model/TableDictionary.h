#pragma once

#include "LumetraCore/model/ResponseSet.h"
#include "LumetraCore/model/Variable.h"
#include "LumetraCore/model/VariableLayout.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace lumetra {

// Value-label sets by name.
using LabelSets = std::map<std::string, ValueLabels>;

// Everything a file says about its columns, apart from the rows: what the helper hands
// over, and what a DataTable is built from.
struct TableDictionary {
    std::vector<Variable> variables;
    // The value-label set name of each variable, "" for none; as long as variables.
    std::vector<std::string> sets;
    LabelSets labels;
    // The file's own label, and a SAS file's data-set name; empty where there is none.
    std::string fileLabel = {};
    std::string tableName = {};
    // The encoding the file declares for its texts, as ReadStat names it ("WINDOWS-1252",
    // "UTF-8"); empty where it declares none.
    std::string fileEncoding = {};
    // The bytes of each variable's longest text as read (0 for a number variable), which the
    // widths of a file written from the table need; empty when not known.
    std::vector<std::uint64_t> longestTexts = {};
    // For each number variable, whether every value read is a whole number: 32 when each fits
    // a 32-bit integer, 64 when each is exact as a 64-bit one (within 2^53), 0 when one has a
    // fraction or is -0; 0 for a text variable. Empty when not known.
    std::vector<std::uint64_t> wholeNumberBits = {};
    // An SPSS file's documents (one entry a line) or a Stata file's notes (one entry a note).
    std::vector<std::string> documents = {};
    // The variable an SPSS file weights its cases by (WEIGHT BY), "" for none.
    std::string weightVariable = {};
    Attributes fileAttributes = {};
    std::vector<ResponseSet> responseSets = {};
    // What of the dictionary could not be read and was left out, one sentence each.
    std::vector<std::string> warnings = {};
    // For a file opened for the rows before where it is cut short or damaged (asked for): the
    // sentence that says so ("“x.sav” ends after row 1,234 of 5,000 (…); only the rows before
    // are shown."); empty for a whole file.
    std::string cutShort = {};

    friend bool operator==(const TableDictionary&, const TableDictionary&) = default;
};

} // namespace lumetra
