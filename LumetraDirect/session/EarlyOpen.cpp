/*
 * Reads a table on its own thread and hands it to whoever calls take(). The two sides share the
 * fields under one mutex: the reader stores progress, the first rows and finally the table or the
 * error, and signals each change; take() empties the first two into the caller's observers until
 * the read has finished.
 */
#include "LumetraDirect/session/EarlyOpen.h"

#include "LumetraCore/model/OperationCancelled.h"

namespace lumetra::app {

EarlyOpen::EarlyOpen(std::filesystem::path file) : path(std::move(file)) {
    reading = std::jthread([this](std::stop_token stop) {
        std::shared_ptr<const DataTable> opened;
        std::exception_ptr error;
        try {
            opened = DataTable::open(
                path,
                [this](const Progress& step) {
                    std::lock_guard lock(mutex);
                    // Overwrites a step not yet taken, so a slow caller sees the newest progress
                    // rather than a backlog.
                    latest = step;
                    changed.notify_all();
                },
                stop, {},
                [this](std::shared_ptr<const DataTable> first) {
                    std::lock_guard lock(mutex);
                    firstRows = std::move(first);
                    changed.notify_all();
                });
        } catch (...) {
            // Kept for take() to rethrow, since an exception leaving the thread's function would
            // end the program.
            error = std::current_exception();
        }
        std::lock_guard lock(mutex);
        table = std::move(opened);
        failure = error;
        finished = true;
        changed.notify_all();
    });
}

EarlyOpen::~EarlyOpen() = default; // the jthread asks the read to stop, then joins it

std::shared_ptr<const DataTable> EarlyOpen::take(const ProgressObserver& progress,
                                                 std::stop_token stop,
                                                 const DataTable::FirstRowsObserver& shown) {
    std::unique_lock lock(mutex);
    for (;;) {
        // Wakes for each thing the read tells and at once for a stop: nothing is polled.
        changed.wait(lock, stop, [this] { return finished || latest || firstRows; });
        if (stop.stop_requested()) {
            // The reader needs this mutex to finish, so joining while holding it would deadlock.
            lock.unlock();
            reading.request_stop();
            reading.join();
            throw OperationCancelled();
        }
        if (latest) {
            const Progress step = *latest;
            latest.reset();
            if (progress) {
                lock.unlock();
                progress(step);
                lock.lock();
            }
        }
        if (firstRows) {
            auto first = std::move(firstRows);
            firstRows.reset();
            if (shown) {
                lock.unlock();
                shown(std::move(first));
                lock.lock();
            }
        }
        // Checked again after the observers ran unlocked: anything that arrived meanwhile is
        // passed on before the table is returned.
        if (finished && !latest && !firstRows) {
            break;
        }
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    return table;
}

} // namespace lumetra::app
