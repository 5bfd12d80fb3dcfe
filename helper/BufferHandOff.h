#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace lumetra::helper {

// Hands full buffers, in order, to a thread of its own that consumes them (encodes and writes
// rows, deflates and writes blocks), and hands the emptied buffers back to be filled again: the
// filling thread only waits when `capacity` buffers are queued, which bounds the memory held.
// The first exception of `consume` stops the work; it is thrown again by finish() (and by
// throwIfFailed()), and buffers handed over after it are dropped.
template <typename Buffer> class BufferHandOff {
public:
    BufferHandOff(std::size_t capacity, std::function<void(Buffer&)> consume)
        : capacity(capacity), consume(std::move(consume)) {
        worker = std::thread([this] { work(); });
    }
    // Lets the thread consume what is queued, then joins it.
    ~BufferHandOff() { close(); }
    BufferHandOff(const BufferHandOff&) = delete;
    BufferHandOff& operator=(const BufferHandOff&) = delete;

    // Queues a full buffer; returns an emptied one to fill next, as it was left (clear it), or a
    // new one when none has come back yet.
    Buffer handOver(Buffer full) {
        Buffer next;
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [this] { return queue.size() < capacity || failure; });
            if (failure) {
                return full;
            }
            queue.push_back(std::move(full));
            if (!spare.empty()) {
                next = std::move(spare.back());
                spare.pop_back();
            }
        }
        changed.notify_all();
        return next;
    }

    // True once consume has thrown; cheap enough to ask for every value.
    bool failed() const { return stopped.load(std::memory_order_relaxed); }

    void throwIfFailed() {
        std::lock_guard lock(mutex);
        if (failure) {
            std::rethrow_exception(failure);
        }
    }

    // Waits until everything handed over so far is consumed, leaving the thread to take more;
    // throws what consume threw.
    void drain() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return (queue.empty() && !consuming) || failure; });
        if (failure) {
            std::rethrow_exception(failure);
        }
    }

    // Waits until everything handed over is consumed and joins the thread; throws what consume
    // threw.
    void finish() {
        close();
        if (failure) {
            std::rethrow_exception(failure);
        }
    }

private:
    void close() {
        {
            std::lock_guard lock(mutex);
            closed = true;
        }
        changed.notify_all();
        if (worker.joinable()) {
            worker.join();
        }
    }

    void work() {
        for (;;) {
            Buffer buffer;
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [this] { return !queue.empty() || closed; });
                if (queue.empty()) {
                    return;
                }
                buffer = std::move(queue.front());
                queue.pop_front();
                consuming = true;
            }
            changed.notify_all();
            try {
                consume(buffer);
            } catch (...) {
                std::lock_guard lock(mutex);
                consuming = false;
                failure = std::current_exception();
                stopped.store(true, std::memory_order_relaxed);
                queue.clear();
                changed.notify_all();
                return;
            }
            {
                std::lock_guard lock(mutex);
                consuming = false;
                spare.push_back(std::move(buffer));
            }
            changed.notify_all();
        }
    }

    const std::size_t capacity;
    const std::function<void(Buffer&)> consume;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Buffer> queue;
    std::vector<Buffer> spare;
    bool closed = false;
    bool consuming = false;
    std::exception_ptr failure;
    std::atomic<bool> stopped{false};
    std::thread worker; // last: it starts once everything above is there
};

} // namespace lumetra::helper
