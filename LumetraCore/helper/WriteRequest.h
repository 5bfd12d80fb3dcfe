#pragma once

#include "LumetraCore/model/TargetDictionary.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace lumetra {

// What the application asks the helper to write, in its request's frames: both sides of every
// payload, side by side. The helper trusts nothing in it; every decoder checks the bytes.
namespace writeRequest {

// The request's frames, in their order.
enum class Request : char {
    dictionary = 'W', // encodeDictionary
    longText = 'S',   // one text of a Stata strL column, numbered from 0 in the order sent
    rows = 'R',       // whole rows, each cell as RowBatch writes it
    end = 'E',        // nothing follows
};

// A cell in a rows frame: its code, then
enum class CellCode : char {
    number = 'n',   // a double (8 bytes)
    missing = '.',  // nothing: system-missing, or an empty text
    tagged = 't',   // the tag, 'a' … 'z' (1 byte)
    text = 's',     // u32 length + bytes
    longText = 'r', // u32: the long text's number
};

// The dictionary frame's payload, and back. decodeDictionary throws OrvoError "The table's
// dictionary arrived damaged." for bytes out of shape.
std::string encodeDictionary(const TargetDictionary& dictionary);
TargetDictionary decodeDictionary(std::string_view bytes);

// The cells of a rows frame, appended one after another, row after row.
class RowBatch {
public:
    void number(double value) {
        bytes += static_cast<char>(CellCode::number);
        append(value);
    }
    void missing() { bytes += static_cast<char>(CellCode::missing); }
    void tagged(char tag) {
        bytes += static_cast<char>(CellCode::tagged);
        bytes += tag;
    }
    void text(std::string_view value) {
        bytes += static_cast<char>(CellCode::text);
        append(static_cast<std::uint32_t>(value.size()));
        bytes += value;
    }
    void longText(std::uint32_t number) {
        bytes += static_cast<char>(CellCode::longText);
        append(number);
    }

    std::string_view payload() const { return bytes; }
    std::size_t size() const { return bytes.size(); }
    void clear() { bytes.clear(); }

private:
    template <typename T> void append(T value) {
        char raw[sizeof(T)];
        std::memcpy(raw, &value, sizeof(T)); // little-endian, as every frame
        bytes.append(raw, sizeof(T));
    }
    std::string bytes;
};

// One cell of a rows frame as read back.
struct RequestCell {
    CellCode code = CellCode::missing;
    double number = 0;
    char tag = 0;
    std::string_view text;   // valid while the frame's payload is
    std::uint32_t index = 0; // a long text's number
};

// Reads the cells of a rows frame in order; throws OrvoError "the application's request was
// out of shape." for a cell cut short or of no known code.
class RowBatchReader {
public:
    explicit RowBatchReader(std::string_view payload) : rest(payload) {}
    bool atEnd() const { return rest.empty(); }
    RequestCell next();

private:
    template <typename T> T take();
    std::string_view rest;
};

// The helper's sentence for a request out of shape.
[[noreturn]] void malformedRequest();

} // namespace writeRequest

} // namespace lumetra
