#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>

namespace lumetra {

// How far a long piece of work (an open, an export, a batch) has come. One shape for all three,
// so that a window shows them in one progress bar and a command line in one line.
struct Progress {
    // Of the whole work, from 0 to 1.
    double fraction = 0;
    // The units the work counts: rows written by an export, files finished by a batch; both 0
    // for an open, which knows only its fraction.
    std::int64_t done = 0;
    std::int64_t total = 0;
    // In a batch: the source being converted now.
    std::filesystem::path file;

    // Work that knows only how far it has come.
    static Progress ofFraction(double fraction) { return counted(fraction, 0, 0); }
    static Progress counted(double fraction, std::int64_t done, std::int64_t total,
                            std::filesystem::path file = {}) {
        Progress progress;
        progress.fraction = fraction;
        progress.done = done;
        progress.total = total;
        progress.file = std::move(file);
        return progress;
    }
};

// Called from the thread doing the work, a few times a second at most for the core's own work.
using ProgressObserver = std::function<void(const Progress&)>;

} // namespace lumetra
