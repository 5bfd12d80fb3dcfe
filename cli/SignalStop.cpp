#include "cli/SignalStop.h"

#include <cstdlib>
#include <pthread.h>

namespace lumetra::cli {

namespace {

// Sent by the destructor to its own waiting thread, to end it without delay.
constexpr int wakeSignal = SIGUSR2;

} // namespace

SignalStop::SignalStop() {
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    sigaddset(&signals, wakeSignal);
    ::pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    waiter = std::thread([this] {
        while (!finished.load()) {
            int number = 0;
            if (::sigwait(&signals, &number) != 0 || number == wakeSignal) {
                continue;
            }
            if (received.load() != 0) {
                // Asked twice: the user wants out now, even if cleaning up is stuck (a write to
                // a pipe nobody reads never returns).
                std::_Exit(128 + number);
            }
            received.store(number);
            source.request_stop();
        }
    });
}

SignalStop::~SignalStop() {
    finished.store(true);
    ::pthread_kill(waiter.native_handle(), wakeSignal);
    waiter.join();
}

} // namespace lumetra::cli
