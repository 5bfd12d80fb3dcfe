/*
 * Measures time and memory by running work in separate processes and reading what wait4 reports of
 * them. measureInChild forks, lets the child do the work and gets its figures back through a pipe,
 * while measureCommand executes a program and times it from outside. fastestOf repeats the first
 * of these and keeps the quickest run. A child that fails makes the parent throw, so its figures
 * are not returned.
 */
#include "bench/ChildMeasure.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lumetra::bench {

Measurement measureInChild(const std::function<Figures()>& work) {
    int channel[2];
    if (::pipe(channel) != 0) {
        throw std::runtime_error("Cannot create a pipe for the measurement.");
    }
    pid_t child = ::fork();
    if (child < 0) {
        throw std::runtime_error("Cannot fork the measurement.");
    }
    if (child == 0) {
        ::close(channel[0]);
        int status = 0;
        try {
            Figures figures = work();
            // The helper is a child of this one: its peak counts towards the work's.
            rusage children{};
            ::getrusage(RUSAGE_CHILDREN, &children);
            // ru_maxrss is in KiB on Linux, so 2048 becomes 2 MiB. This slot is overwritten
            // whatever work put there.
            figures[7] = static_cast<double>(children.ru_maxrss) / 1024.0;
            // The 64 bytes fit a pipe's atomic write, so the parent can take them with one read.
            if (::write(channel[1], figures.data(), sizeof figures) != sizeof figures) {
                status = 1;
            }
        } catch (const std::exception& error) {
            std::fprintf(stderr, "lumetra-bench: %s\n", error.what());
            status = 1;
        }
        ::_exit(status);
    }
    ::close(channel[1]);
    Measurement measurement;
    // The parent closed its own write end first, so a child that dies without writing gives end of
    // file here instead of an endless wait.
    ssize_t received = ::read(channel[0], measurement.figures.data(), sizeof measurement.figures);
    ::close(channel[0]);
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    if (received != sizeof measurement.figures || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error("A measurement failed.");
    }
    measurement.peakMemoryMiB =
        std::max(static_cast<double>(usage.ru_maxrss) / 1024.0, measurement.figures[7]);
    return measurement;
}

Measurement measureCommand(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    auto start = std::chrono::steady_clock::now();
    pid_t child = ::fork();
    if (child < 0) {
        throw std::runtime_error("Cannot fork the measurement.");
    }
    // If execv returns, it failed; status 127 then makes the parent throw.
    if (child == 0) {
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    Measurement measurement;
    // The wall time includes the fork and the program's start.
    measurement.figures[0] =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error("The command " + arguments.front() + " failed.");
    }
    // wait4 reports the largest of the command and the processes it waited for, and the
    // processor time of all of them.
    measurement.peakMemoryMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    measurement.figures[1] =
        static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
        static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return measurement;
}

Measurement fastestOf(int runs, const std::function<Figures()>& work) {
    Measurement best = measureInChild(work);
    for (int run = 1; run < runs; ++run) {
        Measurement next = measureInChild(work);
        // Taken before best may be replaced: runs of 2.0 s with 90 MiB and 1.8 s with 80 MiB give
        // 1.8 s and 90 MiB.
        double peak = std::max(best.peakMemoryMiB, next.peakMemoryMiB);
        if (next.figures[0] < best.figures[0]) {
            best = next;
        }
        best.peakMemoryMiB = peak;
    }
    return best;
}

} // namespace lumetra::bench
