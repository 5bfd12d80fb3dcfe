#pragma once

#include <chrono>
#include <cstdio>
#include <string>

namespace lumetra::cli {

// A one-line progress display on stderr, redrawn in place, shown only when stderr is a
// terminal (so nothing extra reaches logs or pipes) and drawn at most ten times a second.
class ProgressLine {
public:
    explicit ProgressLine(std::FILE* stream = stderr);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    bool isShown() const { return enabled; }
    // Whether a new line would be drawn now; ask before building the text, because the readers
    // report progress for every row.
    bool due() const;
    void show(const std::string& text);
    void clear();

private:
    std::FILE* stream;
    bool enabled;
    bool drawn = false;
    std::chrono::steady_clock::time_point lastDraw;
};

} // namespace lumetra::cli
