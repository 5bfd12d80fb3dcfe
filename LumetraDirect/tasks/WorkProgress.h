#pragma once

#include "LumetraCore/model/Progress.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <stop_token>

namespace lumetra::app {

// How far the window's running workflow (an open, an export, a batch) has come, and the way to
// stop it. The worker writes, the GUI thread reads a few times a second; both hold it shared,
// so either may finish first.
class WorkProgress {
public:
    // What the core reports into this.
    ProgressObserver observer() {
        return [state = state](const Progress& step) {
            state->fraction = step.fraction;
            state->done = step.done;
            state->total = step.total;
        };
    }
    std::stop_source stopSource() const { return state->stop; }
    void requestStop() { state->stop.request_stop(); }
    bool stopRequested() const { return state->stop.stop_requested(); }

    // From 0 to 1, or negative before the first report.
    double fraction() const { return state->fraction; }
    // Units counted (files of a batch), 0 when the work counts none.
    std::int64_t done() const { return state->done; }
    std::int64_t total() const { return state->total; }

private:
    struct State {
        std::atomic<double> fraction{-1};
        std::atomic<std::int64_t> done{0};
        std::atomic<std::int64_t> total{0};
        std::stop_source stop;
    };
    std::shared_ptr<State> state = std::make_shared<State>();
};

} // namespace lumetra::app
