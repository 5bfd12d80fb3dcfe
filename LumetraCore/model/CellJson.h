#pragma once

#include "LumetraCore/model/Cell.h"
#include "LumetraCore/model/Variable.h"
#include "OrvoKit/ByteBuffer.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lumetra {

// The JSON forms of cells and variables, e.g. {"number":{"_0":2.5}}, {"text":{"_0":"A"}},
// {"missing":{"_0":".a"}}; a variable is {"name","label","kind","format","labels","ranges"}.

// How each case of a cell's form begins, exactly as written here.
inline constexpr std::string_view numberCellHead = "{\"number\":{\"_0\":";
inline constexpr std::string_view textCellHead = "{\"text\":{\"_0\":";
inline constexpr std::string_view missingCellHead = "{\"missing\":{\"_0\":";

void appendCellJson(std::string& out, const Cell& cell);
void appendNumberCellJson(std::string& out, double number);
void appendTextCellJson(std::string& out, std::string_view text);
void appendMissingCellJson(std::string& out, std::string_view code);
void appendNumberCellJson(orvo::ByteBuffer& out, double number);
void appendTextCellJson(orvo::ByteBuffer& out, std::string_view text);
void appendMissingCellJson(orvo::ByteBuffer& out, std::string_view code);
// How an open-ended missing range (LO THRU 0, 8 THRU HI) shows its infinite bound. JSON has no
// infinity: documents for others get the largest finite double of that sign, which is what SPSS
// itself stores for LOWEST and HIGHEST; the reader's report, which must carry the dictionary
// exactly, writes {"number":{"_0":"-inf"}}, which decodeVariableJson reads back.
enum class InfiniteBounds { asLargestFinite, asText };

void appendVariableJson(std::string& out, const Variable& variable,
                        InfiniteBounds infinite = InfiniteBounds::asLargestFinite);

std::string cellJson(const Cell& cell);
std::string variableJson(const Variable& variable);

// Every value-label set: {"set name":{"value text":"label",…},…}.
std::string labelSetsJson(const std::map<std::string, ValueLabels>& labels);

// Throw JsonDecodingError when the text is not the expected form.
std::map<std::string, ValueLabels> decodeLabelSetsJson(std::string_view json);
Cell decodeCellJson(std::string_view json);
Variable decodeVariableJson(std::string_view json);

// A row: a JSON array of cell forms. Any valid JSON layout is accepted, at the cost of a general
// JSON walk; the spool's own records have a faster decoder (SpoolRecordDecoder).
std::vector<Cell> decodeRowJson(std::string_view json);

} // namespace lumetra
