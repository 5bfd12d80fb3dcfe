#pragma once

#include "LumetraCore/table/DataTable.h"
#include "TestSupport.h"

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace lumetra::testing {

// One column of a small SPSS file written for a test: numbers (Cell::number), system-missing
// cells (Cell::missing(".")) or texts (Cell::text).
struct ColumnSpec {
    std::string name;
    std::vector<Cell> cells;
    bool isText = false;
    std::vector<std::pair<double, double>> missingRanges = {};
    std::vector<std::pair<double, std::string>> labels = {};
    std::string format = {};
    std::string label = {};
    // A text column's user-missing texts.
    std::vector<std::string> missingTexts = {};
};

// Number cells of these values, for a ColumnSpec.
std::vector<Cell> numberCells(std::initializer_list<double> values);

// Writes the columns as a plain .sav in folder (ReadStat's writer) and opens it.
std::shared_ptr<const DataTable> makeTable(const ScratchDirectory& folder,
                                           const std::vector<ColumnSpec>& columns,
                                           const std::string& name = "small.sav");

} // namespace lumetra::testing
