#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QString>
#include <QtConcurrent>
#include <exception>
#include <functional>
#include <optional>

namespace lumetra::app {

// What a piece of background work came to: its value, or the exception it ended with.
template <typename Value> struct Outcome {
    std::optional<Value> value;
    std::exception_ptr failure;
};

// The sentence a failure carries.
inline QString failureMessage(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return QString::fromStdString(error.what());
    }
}

// Runs work on the thread pool and hands its outcome to done on the GUI thread, unless context
// is gone by then. The work must not touch widgets or window state.
template <typename Value>
void runInBackground(QObject* context, std::function<Value()> work,
                     std::function<void(Outcome<Value>)> done) {
    auto* watcher = new QFutureWatcher<Outcome<Value>>(context);
    QObject::connect(watcher, &QFutureWatcher<Outcome<Value>>::finished, context,
                     [watcher, done = std::move(done)] {
                         watcher->deleteLater();
                         done(watcher->result());
                     });
    watcher->setFuture(QtConcurrent::run([work = std::move(work)] {
        Outcome<Value> outcome;
        try {
            outcome.value = work();
        } catch (...) {
            outcome.failure = std::current_exception();
        }
        return outcome;
    }));
}

} // namespace lumetra::app
