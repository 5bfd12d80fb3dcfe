#pragma once

#include <array>
#include <functional>

namespace lumetra::bench {

// Up to eight figures a measurement sends back from its child process.
using Figures = std::array<double, 8>;

struct Measurement {
    Figures figures{};
    double peakMemoryMiB = 0;
};

// Runs work in a forked child so that its peak memory (ru_maxrss) is its own, unmixed with
// the generator's or another measurement's. The benchmark is single-threaded when it forks.
Measurement measureInChild(const std::function<Figures()>& work);

} // namespace lumetra::bench
