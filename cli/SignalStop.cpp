#include "cli/SignalStop.h"

#include <cstdlib>
#include <ctime>
#include <pthread.h>

namespace lumetra::cli {

SignalStop::SignalStop() {
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    ::pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    waiter = std::thread([this] {
        // A short timeout lets the destructor end the thread; a signal is taken at once.
        const timespec poll{0, 100'000'000};
        while (!finished.load()) {
            int number = ::sigtimedwait(&signals, nullptr, &poll);
            if (number <= 0) {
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
    waiter.join();
}

} // namespace lumetra::cli
