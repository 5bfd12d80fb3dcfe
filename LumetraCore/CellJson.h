#pragma once

#include "LumetraCore/ByteBuffer.h"
#include "LumetraCore/Cell.h"
#include "LumetraCore/Variable.h"

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace simdjson::dom {
class parser;
}

namespace lumetra {

// The JSON forms of cells and variables, e.g. {"number":{"_0":2.5}}, {"text":{"_0":"A"}},
// {"missing":{"_0":".a"}}; a variable is {"name","label","kind","format","labels","ranges"}.

void appendCellJson(std::string& out, const Cell& cell);
void appendNumberCellJson(std::string& out, double number);
void appendTextCellJson(std::string& out, std::string_view text);
void appendMissingCellJson(std::string& out, std::string_view code);
void appendNumberCellJson(ByteBuffer& out, double number);
void appendTextCellJson(ByteBuffer& out, std::string_view text);
void appendMissingCellJson(ByteBuffer& out, std::string_view code);
void appendRowJson(std::string& out, std::span<const Cell> cells);
void appendVariableJson(std::string& out, const Variable& variable);

std::string cellJson(const Cell& cell);
std::string variableJson(const Variable& variable);

// Every value-label set: {"set name":{"value text":"label",…},…}.
std::string labelSetsJson(const std::map<std::string, ValueLabels>& labels);

// Throw JsonDecodingError when the text is not the expected form.
std::map<std::string, ValueLabels> decodeLabelSetsJson(std::string_view json);
Cell decodeCellJson(std::string_view json);
Variable decodeVariableJson(std::string_view json);

// Decodes row records (JSON arrays of cells). It keeps the parser's buffers between calls,
// so one decoder per thread reads many rows without allocating; it is not thread-safe.
class RowDecoder {
public:
    // Bytes that must be readable after a record handed to decodePadded.
    static constexpr std::size_t padding = 64;

    RowDecoder();
    ~RowDecoder();
    RowDecoder(const RowDecoder&) = delete;
    RowDecoder& operator=(const RowDecoder&) = delete;

    // record.data() must be followed by `padding` readable bytes (their values do not matter).
    std::vector<Cell> decodePadded(std::string_view record);
    // Copies the record into padded storage first.
    std::vector<Cell> decode(std::string_view record);

private:
    std::unique_ptr<simdjson::dom::parser> parser;
    std::string paddedCopy;
};

} // namespace lumetra
