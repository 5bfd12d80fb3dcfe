#pragma once

#include <chrono>
#include <filesystem>

namespace lumetra {

// How DataTable::open runs the sandboxed reader program.
struct ReaderProcessOptions {
    // Empty: "lumetra-reader" beside the running program.
    std::filesystem::path executable;
    // A reader that says nothing for this long is stopped.
    std::chrono::milliseconds stallTimeout{30000};
};

} // namespace lumetra
