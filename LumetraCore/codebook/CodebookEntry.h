#pragma once

#include "LumetraCore/table/DataTable.h"

#include <string>

namespace lumetra {

// One variable of a codebook: where it stands among the variables shown (its anchor is
// "v<position>"), its dictionary entry and its figures.
struct CodebookVariable {
    std::size_t position = 0; // from 1
    const Variable& variable;
    const std::string& labelSet; // "" for none
    const VariableStatistics& statistics;
};

// Its line in the table of contents: name (a link to its entry), label, type, a tiny chart.
void appendContentsRow(std::string& out, const CodebookVariable& entry);

// Its entry: the dictionary (kind, display format, measure, width, alignment, attributes,
// missing values declared), its statistics, its chart, its values with their labels and counts
// (labelled values that never occur and values without a label among them), and its missing
// values by code and kind.
void appendVariableEntry(std::string& out, const CodebookVariable& entry);

// A name and its value as a line of a facts list (<dt>, <dd>), both escaped; nothing for an
// empty value.
void appendFact(std::string& out, std::string_view name, std::string_view value);

// "Number", "Text", "Date": what the table of contents calls a variable's type.
std::string variableTypeText(const Variable& variable);

} // namespace lumetra
