#pragma once

#include <atomic>
#include <csignal>
#include <stop_token>
#include <thread>

namespace lumetra::cli {

// Turns SIGINT, SIGTERM and SIGHUP into a stop request, so that the work in progress ends the
// way a failure does, through its destructors: staged exports, half-filled batch folders and
// the helper go away instead of being left behind by a process killed mid-write.
//
// Make it first thing in main, before any other thread starts: the signals are blocked in the
// calling thread, every thread started afterwards inherits that, and one thread of its own
// waits for them (SIGUSR2 is kept for ending that thread). A second signal ends the process at
// once.
class SignalStop {
public:
    SignalStop();
    ~SignalStop();
    SignalStop(const SignalStop&) = delete;
    SignalStop& operator=(const SignalStop&) = delete;

    std::stop_token token() const { return source.get_token(); }
    // The signal that asked to stop, or 0.
    int signal() const { return received.load(); }
    // The exit status a shell expects of a process ended by that signal (128 + its number).
    int exitStatus() const { return 128 + signal(); }

private:
    sigset_t signals{};
    std::stop_source source;
    std::atomic<int> received{0};
    std::atomic<bool> finished{false};
    std::thread waiter;
};

} // namespace lumetra::cli
