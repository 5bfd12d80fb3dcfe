#include "cli/ProgressLine.h"

#include <unistd.h>

namespace lumetra::cli {

ProgressLine::ProgressLine(std::FILE* stream)
    : stream(stream), enabled(::isatty(::fileno(stream)) == 1) {}

ProgressLine::~ProgressLine() {
    clear();
}

void ProgressLine::show(const std::string& text) {
    if (!enabled) {
        return;
    }
    auto now = std::chrono::steady_clock::now();
    if (drawn && now - lastDraw < std::chrono::milliseconds(100)) {
        return;
    }
    lastDraw = now;
    drawn = true;
    // \r and "erase to end of line" redraw the same line in place.
    std::fprintf(stream, "\r%s\x1b[K", text.c_str());
    std::fflush(stream);
}

void ProgressLine::clear() {
    if (drawn) {
        std::fprintf(stream, "\r\x1b[K");
        std::fflush(stream);
        drawn = false;
    }
}

} // namespace lumetra::cli
