/*
 * Keeps a fixed set of threads that share one piece of work at a time with the calling thread: run
 * publishes a function, does part 0 itself, and returns once the helpers have done the others. The
 * mutex guards all that they share, and a rising generation number tells the helpers that new work
 * is there.
 */
#include "helper/EncoderTeam.h"

namespace lumetra::helper {

EncoderTeam::EncoderTeam(std::size_t helpers) {
    threads.reserve(helpers);
    for (std::size_t index = 0; index < helpers; ++index) {
        threads.emplace_back([this, index] { serve(index + 1); });
    }
}

EncoderTeam::~EncoderTeam() {
    {
        std::lock_guard lock(mutex);
        stopping = true;
    }
    started.notify_all();
    for (std::thread& thread : threads) {
        thread.join();
    }
}

// count may be at most the helpers plus one: thread k serves only part k, and a part without a
// thread would keep unfinished above 0 and the wait below endless.
void EncoderTeam::run(std::size_t count, const std::function<void(std::size_t)>& part) {
    if (count == 0) {
        return;
    }
    {
        std::lock_guard lock(mutex);
        work = &part;
        parts = count;
        unfinished = count - 1;
        failure = nullptr;
        ++generation;
    }
    started.notify_all();
    std::exception_ptr own;
    try {
        part(0);
    } catch (...) {
        // Held back until the helpers are done, as they still use the caller's function through a
        // pointer.
        own = std::current_exception();
    }
    std::unique_lock lock(mutex);
    finished.wait(lock, [this] { return unfinished == 0; });
    work = nullptr;
    if (own) {
        std::rethrow_exception(own);
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

void EncoderTeam::serve(std::size_t index) {
    std::uint64_t seen = 0;
    for (;;) {
        const std::function<void(std::size_t)>* part = nullptr;
        {
            std::unique_lock lock(mutex);
            // Comparing generations keeps a thread from doing the same work twice, and lets one
            // that was late to wait still notice new work.
            started.wait(lock, [&] { return stopping || generation != seen; });
            if (stopping) {
                return;
            }
            seen = generation;
            if (index >= parts) {
                continue; // this piece of work has fewer parts than the team has threads
            }
            part = work;
        }
        std::exception_ptr caught;
        try {
            (*part)(index);
        } catch (...) {
            caught = std::current_exception();
        }
        {
            std::lock_guard lock(mutex);
            if (caught && !failure) {
                failure = caught;
            }
            // Counted down after a failure too, or run would never wake.
            --unfinished;
        }
        finished.notify_all();
    }
}

} // namespace lumetra::helper
