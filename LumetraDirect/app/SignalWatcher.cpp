/*
 * Carries a signal out of its handler and into the event loop through a pipe: the handler writes
 * the signal's number as one byte, and the notifier at the read end reads it back and emits
 * stopRequested. The write end is static, since the handler has no object to ask, so the pipe is
 * made before the handlers are installed and the default actions are restored before it is closed.
 */
#include "LumetraDirect/app/SignalWatcher.h"

#include <QSocketNotifier>
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace lumetra::app {

namespace {

// A signal handler can reach nothing but what is static; these two are all it touches.
int wakeDescriptor = -1;
std::atomic<int> signalsSeen{0};

void onSignal(int number) {
    // fetch_add returns the count before this signal: 0 lets the first go on to the pipe, while a
    // second SIGINT exits with 128 + 2 = 130.
    if (signalsSeen.fetch_add(1) > 0) {
        ::_exit(128 + number); // asked twice: the user wants it gone now
    }
    const unsigned char byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const ssize_t written = ::write(wakeDescriptor, &byte, 1);
}

constexpr int watchedSignals[] = {SIGINT, SIGTERM, SIGHUP};

} // namespace

SignalWatcher::SignalWatcher(QObject* parent) : QObject(parent) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
        throw std::system_error(errno, std::generic_category(), "Cannot watch for signals");
    }
    readEnd = ends[0];
    wakeDescriptor = ends[1];
    notifier = new QSocketNotifier(readEnd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] {
        unsigned char byte = 0;
        if (::read(readEnd, &byte, 1) == 1) {
            emit stopRequested(byte);
        }
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : watchedSignals) {
        ::sigaction(number, &action, nullptr);
    }
}

SignalWatcher::~SignalWatcher() {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    for (const int number : watchedSignals) {
        ::sigaction(number, &action, nullptr);
    }
    ::close(wakeDescriptor);
    ::close(readEnd);
    wakeDescriptor = -1;
}

} // namespace lumetra::app
