/*
 * Turns row counts into progress reports and a stop request into OperationCancelled. The stop is
 * also looked at on construction and in finished, so one made before the first row or after the
 * last periodic check still ends the export.
 */
#include "LumetraCore/export/RowProgress.h"

#include "LumetraCore/model/OperationCancelled.h"

namespace lumetra {

namespace {

// Often enough for a smooth bar, rarely enough to cost nothing on a million rows.
constexpr std::int64_t reportEvery = 8192;

Progress rowsProgress(std::int64_t done, std::int64_t total) {
    // No rows count as complete, which avoids dividing by zero.
    return Progress::counted(
        total > 0 ? static_cast<double>(done) / static_cast<double>(total) : 1.0, done, total);
}

} // namespace

RowProgress::RowProgress(std::int64_t rowCount, ProgressObserver observer, std::stop_token stop)
    : total(rowCount), observer(std::move(observer)), stop(std::move(stop)) {
    // The parameter of the same name has been moved from, so the member is asked.
    if (this->stop.stop_requested()) {
        throw OperationCancelled();
    }
}

void RowProgress::checkIn(std::int64_t rowsWritten) {
    if (stop.stop_requested()) {
        throw OperationCancelled();
    }
    // rowWritten calls this at multiples of 512, and 8192 is one of them, so no report is missed.
    if (observer && rowsWritten % reportEvery == 0) {
        observer(rowsProgress(rowsWritten, total));
    }
}

void RowProgress::finished() {
    if (stop.stop_requested()) {
        throw OperationCancelled();
    }
    if (observer) {
        observer(rowsProgress(total, total));
    }
}

} // namespace lumetra
