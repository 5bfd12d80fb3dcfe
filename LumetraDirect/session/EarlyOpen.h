#pragma once

#include "LumetraCore/model/Progress.h"
#include "LumetraCore/table/DataTable.h"

#include <condition_variable>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>

namespace lumetra::app {

// A file's open begun before the window system is up: a file named on the command line is read
// while Qt starts (a quarter of a second of linking, fonts and the display connection), and its
// window takes the table over once it has one. Destroying it untaken stops the read.
class EarlyOpen {
public:
    explicit EarlyOpen(std::filesystem::path file);
    ~EarlyOpen();
    EarlyOpen(const EarlyOpen&) = delete;
    EarlyOpen& operator=(const EarlyOpen&) = delete;

    const std::filesystem::path& file() const { return path; }

    // Waits for the table, passing on the read's progress and the table of its first rows;
    // throws what the open threw, or OperationCancelled (stopping the read) once `stop` is
    // requested. Called once.
    std::shared_ptr<const DataTable> take(const ProgressObserver& progress, std::stop_token stop,
                                          const DataTable::FirstRowsObserver& firstRows = {});

private:
    std::filesystem::path path;
    std::mutex mutex;
    std::condition_variable_any changed;
    std::optional<Progress> latest;
    std::shared_ptr<const DataTable> firstRows;
    std::shared_ptr<const DataTable> table;
    std::exception_ptr failure;
    bool finished = false;
    std::jthread reading; // last: it uses everything above
};

} // namespace lumetra::app
