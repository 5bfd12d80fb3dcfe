#pragma once

#include "LumetraCore/helper/Frames.h"
#include "LumetraCore/helper/ReportMessages.h"

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

namespace lumetra {

// What the helper says back when it writes a file: one frame of its own, a failure or the rows it
// wrote, and nothing else.
enum class WriterFrame : char {
    failure = 'F', // as the reader's failure frame (ReportMessages.h)
    written = 'W', // the rows written (u64)
};

struct WriterReport {
    std::optional<HelperFailure> failure;
    std::optional<std::uint64_t> rowsWritten;
};

// The helper's side: the whole report, as one frame.
std::string writtenFrame(std::uint64_t rows);
std::string failedFrame(const std::exception& error);

// The application's side. The helper writes from a hostile file's table as readily as from any,
// so its report is checked as the reader's is: throws ReportError for anything but one
// well-formed frame.
class WriterReportReader {
public:
    void feed(std::string_view bytes);
    WriterReport finish();

private:
    frames::Splitter splitter;
    WriterReport report;
    bool heard = false;
};

} // namespace lumetra
