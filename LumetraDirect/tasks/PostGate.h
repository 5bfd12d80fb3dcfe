#pragma once

#include <QMetaObject>
#include <QObject>
#include <mutex>
#include <utility>

namespace lumetra::app {

// Lets work on another thread hand functions to an object's thread for as long as the object
// lives. The object closes the gate as it is destroyed; what was posted before then is dropped
// with the object's pending events, and nothing is posted after.
class PostGate {
public:
    explicit PostGate(QObject* receiver) : receiver(receiver) {}

    void close() {
        std::lock_guard lock(mutex);
        receiver = nullptr;
    }

    template <typename Function> void post(Function&& function) {
        std::lock_guard lock(mutex); // the receiver cannot go while a post is under way
        if (receiver != nullptr) {
            QMetaObject::invokeMethod(receiver, std::forward<Function>(function),
                                      Qt::QueuedConnection);
        }
    }

private:
    std::mutex mutex;
    QObject* receiver;
};

} // namespace lumetra::app
