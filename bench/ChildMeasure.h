#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace lumetra::bench {

// Up to seven figures a measurement sends back from its child process; the eighth carries the
// peak memory of the child's own children.
using Figures = std::array<double, 8>;

struct Measurement {
    Figures figures{};
    double peakMemoryMiB = 0;
};

// Runs work in a forked child so that its peak memory (ru_maxrss) is its own, unmixed with
// the generator's or another measurement's. The benchmark is single-threaded when it forks.
Measurement measureInChild(const std::function<Figures()>& work);

// Runs a program to its end; figures[0] is its wall time in seconds, figures[1] the processor
// time of it and the processes it waited for (its helpers). Throws if it fails.
Measurement measureCommand(const std::vector<std::string>& arguments);

// The run whose first figure (its time) is smallest, out of `runs`: on a shared machine the
// fastest run is the one least disturbed by others. Peak memory is the largest seen.
Measurement fastestOf(int runs, const std::function<Figures()>& work);

} // namespace lumetra::bench
