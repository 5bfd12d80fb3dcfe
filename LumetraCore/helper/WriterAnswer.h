#pragma once

#include "LumetraCore/helper/ReaderReport.h"

#include <cstdint>
#include <optional>

namespace lumetra {

// What the helper says back in write mode. It speaks in the report's frames, of which it sends
// only two: a failure, or done with the count of rows it wrote.
struct WriterAnswer {
    std::optional<HelperFailure> failure;
    std::optional<std::uint64_t> rowsWritten;
};

inline WriterAnswer writerAnswer(const ReaderReport& report) {
    return {report.failure, report.rowCount};
}

} // namespace lumetra
