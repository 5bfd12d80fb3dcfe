#pragma once

#include "LumetraCore/DataTable.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lumetra {

// What the reader process tells the application about one file, over a pipe, in frames of
//   [type: 1 byte][payload length: 4 bytes, little-endian][payload]
// 'V' a variable (set name, then the variable's JSON form), 'L' every value-label set (JSON),
// 'O' a batch of row end offsets (8 bytes each), 'P' progress (a double from 0 to 1),
// 'F' a failure (kind, error number, sentence), 'D' done (the row count).
// The reader process handles hostile files, so the application trusts nothing in a report:
// every frame is checked, and anything out of shape is an error.

struct ReaderFailure {
    bool isSystemError = false;
    int errorNumber = 0;
    std::string sentence;

    // The error as it was raised in the reader: SystemError or OrvoError.
    [[noreturn]] void raise() const;
};

struct ReaderReport {
    std::vector<Variable> variables;
    std::vector<std::string> sets;
    LabelSets labels;
    std::vector<std::uint64_t> recordEnds;
    std::optional<ReaderFailure> failure;
    std::optional<std::uint64_t> rowCount; // set by the 'D' frame
};

// Writes frames to a descriptor; used by the reader process.
class ReportWriter {
public:
    explicit ReportWriter(int descriptor) : descriptor(descriptor) {}

    void variable(const std::string& set, const Variable& variable);
    void labels(const LabelSets& labels);
    void recordEnds(std::span<const std::uint64_t> ends);
    void progress(double fraction);
    void failure(const std::exception& error);
    void done(std::uint64_t rowCount);
    // Returns false when the application is gone.
    bool flush();

private:
    void frame(char type, std::string_view payload);

    int descriptor;
    std::string pending;
};

// Reassembles frames from the bytes as they arrive; used by the application.
class ReportReader {
public:
    // Called for every progress frame.
    std::function<void(double)> onProgress;

    // Throws ReportError for bytes that are not a well-formed report.
    void feed(std::string_view bytes);
    // The report, once the last byte is in; throws ReportError if it stopped inside a frame.
    ReaderReport finish();

private:
    void handleFrame(char type, std::string_view payload);

    std::string partial;
    ReaderReport report;
};

// A report that is out of shape; the application shows it as a damaged-file failure.
class ReportError : public std::exception {
public:
    const char* what() const noexcept override { return "The reader's report is malformed."; }
};

} // namespace lumetra
