#pragma once

#include "LumetraCore/model/SourceFormat.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lumetra {

// What the application and its sandboxed helper program (lumetra-helper) agree on; both sides
// include this, ConditionRequest.h, Frames.h, ReportMessages.h, WriteRequest.h and WriterReport.h,
// and nothing else of each other. The helper has two verbs.
//
// Read: started as
//   lumetra-helper spss|por|stata|sas7bdat|xpt|sas7bcat SOURCE_NAME PARENT_PID
//                  [ENCODING [whole|partial|dictionary [COLUMNS [where]]]]
// with the file on descriptor 3 (read-only), the table's spool on 4 (already unlinked) and the
// report pipe on 5; with "where", the condition to keep rows by (ConditionRequest.h) on 6; it dies
// with the process that started it, PARENT_PID. It writes the rows into the spool (SpoolRecord
// layout) and reports the rest in the frames below, each
//   [type: 1 byte][payload length: 4 bytes, little-endian][payload]
//
// Write: started as
//   lumetra-helper write sav|zsav|dta|xpt PARENT_PID
// with the request on descriptor 3 (a socket it only reads), the file to write on 4 and the
// report pipe on 5. The request is a series of frames of the same shape (WriteRequest.h): one
// dictionary, the long texts the rows refer to, batches of rows, and the end. It answers in one
// frame of its own (WriterReport.h): the failure, or the rows written.
namespace helperProtocol {

inline constexpr int inputSlot = 3;
inline constexpr int spoolSlot = 4;
inline constexpr int reportSlot = 5;
inline constexpr int conditionSlot = 6;

enum class Frame : char {
    variableCount = 'N', // how many variable frames follow (u64), so that room is made once
    variable = 'V', // the set name (u32 length + bytes), then the variable's JSON form, no labels
    labels = 'L',   // every value-label set (JSON)
    about = 'A',    // the file's label (u32 length + bytes), then its data-set name; only sent
                    // when either is there
    details = 'X',  // the dictionary's details (DictionaryDetails.h), after the variables; sent
                    // when there are any, and again after the rows if they changed
    longestTexts = 'T',    // the bytes of each variable's longest text (u64 each), after the rows
    wholeNumbers = 'I',    // each variable's TableDictionary::wholeNumberBits (u64 each), with
                           // the longest texts
    recordEnds = 'O',      // a batch of row end offsets (u64 each)
    cellCheckpoints = 'K', // a batch of where every cellCheckpointStride-th cell of each row
                           // starts in its record (u64 each: the offset of the comma before it),
                           // (variables - 1) / stride a row, row after row; sent after the record
                           // ends, and only for rows of more than twice the stride's cells
    progress = 'P',        // a double from 0 to 1
    firstRows = 'H',       // the count of rows (u64) the frames before it describe: the dictionary
                           // so far and those rows' record ends, all in the spool's file. A table
                           // of them can be shown while the rest is read. At most one; the rest
                           // of the report follows it: every record end again, the labels again
                           // only if some came after the rows (Stata keeps them there), never the
                           // variables.
    chosenRows = 'C', // with a condition: a batch of the numbers in the file (u64 each, from 0,
                      // ascending) of the rows in the spool, sent with their record ends
    fileRows = 'Z',   // with a condition: how many rows of the file it was tested on (u64),
                      // before done
    failure = 'F',    // ReportMessages.h's encodeFailure
    done = 'D',       // the row count (u64), then the count of bytes that were no text in the
                      // file's encoding and became U+FFFD (u64); nothing may follow it
};

inline constexpr std::string_view writeModeArgument = "write";
// The reader's last argument when the rows of a file cut short are to be kept.
inline constexpr std::string_view partialArgument = "partial";
// In its place: the dictionary only, the rows not read; or the whole file, before the columns
// to read.
inline constexpr std::string_view dictionaryArgument = "dictionary";
inline constexpr std::string_view wholeArgument = "whole";
// After the columns (empty for all): only the rows the condition on conditionSlot keeps are
// spooled.
inline constexpr std::string_view whereArgument = "where";
// The columns to read, when not all: their indices in the file, ascending, comma-separated.
inline std::string encodeColumns(const std::vector<std::size_t>& columns) {
    std::string text;
    for (std::size_t column : columns) {
        text += text.empty() ? "" : ",";
        text += std::to_string(column);
    }
    return text;
}
// The same read back; nothing for a list out of shape (empty, not ascending, not numbers).
inline std::optional<std::vector<std::size_t>> decodeColumns(std::string_view text) {
    std::vector<std::size_t> columns;
    while (!text.empty()) {
        const std::size_t comma = std::min(text.find(','), text.size());
        std::size_t column = 0;
        const char* end = text.data() + comma;
        const auto parsed = std::from_chars(text.data(), end, column);
        if (parsed.ec != std::errc() || parsed.ptr != end ||
            (!columns.empty() && column <= columns.back())) {
            return std::nullopt;
        }
        columns.push_back(column);
        text.remove_prefix(std::min(comma + 1, text.size()));
    }
    if (columns.empty()) {
        return std::nullopt;
    }
    return columns;
}

// Every how many cells a wide row's record has a checkpoint, so that its far cells are read
// without decoding all that come before them.
inline constexpr std::size_t cellCheckpointStride = 1024;

// How many rows a firstRows frame tells of: a window's first page, or fewer when that many
// cells are read first. A wide file's rows take long to read, and its screen shows a few
// rows' first cells only.
inline constexpr std::int64_t firstRowsCount = 200;
inline constexpr std::uint64_t firstRowsCellCount = 1'000'000;

template <typename T> void appendLittleEndian(std::string& out, T value) {
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T)); // x86-64 and arm64 are little-endian, as is the report
    out.append(bytes, sizeof(T));
}

// bytes must hold at least sizeof(T).
template <typename T> T readLittleEndian(std::string_view bytes) {
    T value;
    std::memcpy(&value, bytes.data(), sizeof(T));
    return value;
}

} // namespace helperProtocol

} // namespace lumetra
