#pragma once

#include "LumetraDirect/tasks/Background.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

namespace lumetra::app {

// The one way background work runs for the window: one piece at a time, on the thread pool,
// under a key. Starting work under a new key stops the running piece (at its next check of the
// stop) and drops its outcome when it comes; work started meanwhile waits, and only the latest
// starts. A piece's outcome (its value, or the exception it ended with, a stop included) reaches
// `done` on this object's thread as long as its key is still the task's.
class KeyedTask : public QObject {
public:
    explicit KeyedTask(QObject* parent = nullptr) : QObject(parent) {}
    ~KeyedTask() override { stop(); }

    // stop is the piece's own stop source, for owners that show or share it; a fresh one when
    // none is given.
    template <typename Value>
    void start(QString key, std::function<Value(std::stop_token)> work,
               std::function<void(Outcome<Value>)> done, std::stop_source stop = {}) {
        currentStop.request_stop();
        currentKey = std::move(key);
        pending = [this, key = currentKey, work = std::move(work), done = std::move(done),
                   stop = std::move(stop)]() mutable {
            launch<Value>(std::move(key), std::move(work), std::move(done), std::move(stop));
        };
        if (!computing) {
            startPending();
        }
    }

    // Asks the running piece to stop; its outcome still comes, as OperationCancelled.
    void requestStop() { currentStop.request_stop(); }
    // Stops whatever runs: no outcome comes for it.
    void stop() {
        currentStop.request_stop();
        currentKey.clear();
        pending = nullptr;
    }

    const QString& key() const { return currentKey; }
    // Pieces still running on a worker thread, stopped ones included.
    int running() const { return runningCount->load(); }

private:
    void startPending() {
        auto launchNow = std::move(pending);
        pending = nullptr;
        launchNow();
    }

    template <typename Value>
    void launch(QString key, std::function<Value(std::stop_token)> work,
                std::function<void(Outcome<Value>)> done, std::stop_source stop) {
        currentStop = std::move(stop);
        const std::stop_token token = currentStop.get_token();
        computing = true;
        auto counter = runningCount;
        counter->fetch_add(1);
        runInBackground<Value>(
            this,
            [work = std::move(work), token, counter] {
                struct Counted {
                    std::shared_ptr<std::atomic<int>> counter;
                    ~Counted() { counter->fetch_sub(1); }
                } counted{counter};
                return work(token);
            },
            [this, key = std::move(key), done = std::move(done)](Outcome<Value> outcome) {
                computing = false;
                if (key == currentKey) {
                    done(std::move(outcome));
                }
                if (pending) {
                    startPending();
                }
            });
    }

    QString currentKey;
    std::stop_source currentStop;
    std::function<void()> pending;
    bool computing = false;
    std::shared_ptr<std::atomic<int>> runningCount = std::make_shared<std::atomic<int>>(0);
};

} // namespace lumetra::app
