#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace lumetra::helper {

// A few threads that take parts of one piece of work at once, the calling thread among them:
// encoding a batch of rows, which is most of an open when the parse is fast (a SAS data set
// parses in a quarter of the time its rows take to encode).
class EncoderTeam {
public:
    // helpers: the threads beside the caller; 0 runs everything on the caller.
    explicit EncoderTeam(std::size_t helpers);
    ~EncoderTeam();
    EncoderTeam(const EncoderTeam&) = delete;
    EncoderTeam& operator=(const EncoderTeam&) = delete;

    // How many parts run() takes at most.
    std::size_t size() const { return threads.size() + 1; }
    // Runs part(0) … part(count - 1), count at most size(), and returns once all are done; the
    // caller runs part 0. Throws the first part's exception.
    void run(std::size_t count, const std::function<void(std::size_t)>& part);

private:
    void serve(std::size_t index);

    std::mutex mutex;
    std::condition_variable started;
    std::condition_variable finished;
    const std::function<void(std::size_t)>* work = nullptr;
    std::size_t parts = 0;
    std::size_t unfinished = 0;
    std::uint64_t generation = 0;
    bool stopping = false;
    std::exception_ptr failure;
    std::vector<std::thread> threads; // last: they start once everything above is there
};

} // namespace lumetra::helper
