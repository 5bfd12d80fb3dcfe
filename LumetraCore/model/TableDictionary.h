#pragma once

#include "LumetraCore/model/Variable.h"

#include <map>
#include <string>
#include <vector>

namespace lumetra {

// Value-label sets by name.
using LabelSets = std::map<std::string, ValueLabels>;

// Everything a file says about its columns, apart from the rows: what the reader process hands
// over, and what a DataTable is built from.
struct TableDictionary {
    std::vector<Variable> variables;
    // The value-label set name of each variable, "" for none; as long as variables.
    std::vector<std::string> sets;
    LabelSets labels;
    // The file's own label, and a SAS file's data-set name; empty where there is none.
    std::string fileLabel = {};
    std::string tableName = {};

    friend bool operator==(const TableDictionary&, const TableDictionary&) = default;
};

} // namespace lumetra
