#pragma once

#include "LumetraCore/model/Cell.h"
#include "LumetraCore/model/FormatFamily.h"
#include "LumetraCore/model/VariableLayout.h"

#include <map>
#include <string>
#include <vector>

namespace lumetra {

// A user-defined missing value or range, both bounds inclusive; a single value has lo == hi.
struct MissingRange {
    Cell lo;
    Cell hi;

    friend bool operator==(const MissingRange&, const MissingRange&) = default;
};

// Value labels: the displayText of a value → its label.
using ValueLabels = std::map<std::string, std::string>;

// One column's dictionary entry.
struct Variable {
    std::string name;
    std::string label;
    std::string kind; // "String", "Int8", "Int16", "Int32", "Float32", "Float64" or "Unknown"
    std::string format;
    ValueLabels labels;
    std::vector<MissingRange> ranges;
    FormatFamily formatFamily = FormatFamily::spssOrStata;
    // What the file says beyond the values: how to show the variable, and its own attributes.
    // Neither is part of the variable's JSON form (exports and reports keep that form); the
    // dictionary's details carry them (DictionaryDetails.h).
    VariableLayout layout = {};
    Attributes attributes = {};

    // Every kind but "String" is numeric, "Unknown" included.
    bool isNumeric() const { return kind != "String"; }

    bool isMissing(const Cell& cell) const;

    friend bool operator==(const Variable&, const Variable&) = default;
};

} // namespace lumetra
