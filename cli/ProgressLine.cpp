#include "cli/ProgressLine.h"

#include "OrvoKit/Utf8.h"

#include <unistd.h>

namespace lumetra::cli {

ProgressLine::ProgressLine(std::FILE* stream)
    : stream(stream), enabled(::isatty(::fileno(stream)) == 1) {}

ProgressLine::~ProgressLine() {
    clear();
}

bool ProgressLine::due() const {
    // lastDraw counts only while drawn is set, so the first line, or one after clear(), is due at
    // once.
    return enabled && (!drawn || std::chrono::steady_clock::now() - lastDraw >=
                                     std::chrono::milliseconds(100));
}

void ProgressLine::show(const std::string& text) {
    if (!due()) {
        return;
    }
    lastDraw = std::chrono::steady_clock::now();
    drawn = true;
    // \r and "erase to end of line" redraw the same line in place; they are the only control
    // characters written, the text's own are shown escaped.
    std::fprintf(stream, "\r%s\x1b[K", orvo::printableText(text).c_str());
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
