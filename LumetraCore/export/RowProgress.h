#pragma once

#include "LumetraCore/model/Progress.h"

#include <cstdint>
#include <stop_token>

namespace lumetra {

// An export's rows as they are written: reports them now and then, and stops the export once
// a stop is requested (checked every 512 rows, like the statistics).
class RowProgress {
public:
    RowProgress(std::int64_t rowCount, ProgressObserver observer, std::stop_token stop);

    // Called once a row is written; throws OperationCancelled once a stop is requested.
    void rowWritten(std::int64_t rowsWritten) {
        if (rowsWritten % 512 == 0) {
            checkIn(rowsWritten);
        }
    }
    // Every row is written.
    void finished();

    std::int64_t rowCount() const { return total; }

private:
    void checkIn(std::int64_t rowsWritten);

    std::int64_t total;
    ProgressObserver observer;
    std::stop_token stop;
};

} // namespace lumetra
