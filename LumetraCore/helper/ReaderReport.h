#pragma once

#include "LumetraCore/helper/Frames.h"
#include "LumetraCore/helper/ReportMessages.h"
#include "LumetraCore/model/TableDictionary.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumetra {

// What the helper said about one file (see HelperProtocol.h).
struct ReaderReport {
    TableDictionary dictionary;
    std::vector<std::uint64_t> recordEnds;
    // Where every helperProtocol::cellCheckpointStride-th cell of each wide row starts.
    std::vector<std::uint64_t> cellCheckpoints;
    std::optional<HelperFailure> failure;
    std::optional<std::uint64_t> rowCount; // set by the done frame
    // With a condition (HelperOptions::condition): the number in the file of each row in the
    // spool, ascending, and how many rows the file has.
    std::vector<std::uint64_t> chosenRows;
    std::optional<std::uint64_t> fileRowCount;
    std::uint64_t replacedBytes = 0;
};

// Reassembles frames from the bytes as they arrive. The helper handles hostile files,
// so nothing in a report is trusted: every frame is checked, and anything out of shape is an
// error.
class ReportReader {
public:
    // Called for every progress frame, with a fraction from 0 to 1.
    std::function<void(double)> onProgress;
    // Called for a first-rows frame, with the report of those rows (rowCount set to their
    // number). The rest of the report builds on the dictionary they came with.
    std::function<void(ReaderReport)> onFirstRows;

    // Throws ReportError for bytes that are not a well-formed report.
    void feed(std::string_view bytes);
    // The report, once the last byte is in; throws ReportError if it stopped inside a frame.
    ReaderReport finish();

private:
    void handleFrame(char type, std::string_view payload);
    static void require(bool shapely);

    frames::Splitter splitter;
    ReaderReport report;
    bool firstRowsTold = false;
};

} // namespace lumetra
