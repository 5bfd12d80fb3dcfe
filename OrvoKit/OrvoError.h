#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>

namespace orvo {

// What a failure is about: each edge (the command line's last line, the window's session, a
// batch, a catalog) words it with its own verb and subject from that.
enum class FailureKind : std::uint8_t {
    // What a file holds or what was asked of it: damaged, or more than a target keeps.
    content,
    // The system refused the work on a file: opening, reading, writing it (the code says why).
    file,
    // The export's working copy, in the temporary folder, not the destination (the code says
    // why: a full disk there is not the destination's).
    workingCopy,
    // Lumetra's helper program could not start, or stopped answering.
    helper,
    // The system had no more to give this process: descriptors, memory. Never a file's or a
    // folder's fault, whatever was being done.
    resources,
};

// A failure as a value: what it is about, the system's code when the system said why, the words
// that say it, and the file those words already name (empty when they name none: then they are a
// cause, and the edge names the file it worked on).
struct Failure {
    FailureKind kind = FailureKind::content;
    std::error_code code = {};
    std::string detail;
    std::filesystem::path file = {};
};

// The one error type of our own code, below the edges: a Failure. SystemError is the same,
// made from the system's code.
class OrvoError : public std::exception {
public:
    explicit OrvoError(std::string sentence, std::filesystem::path namedFile = {})
        : failed{FailureKind::content, {}, std::move(sentence), std::move(namedFile)} {}
    explicit OrvoError(Failure failure) : failed(std::move(failure)) {}

    const char* what() const noexcept override;
    const Failure& failure() const noexcept { return failed; }

private:
    Failure failed;
};

// Any error as a Failure: ours as they are; another (a library's) as content, its words kept.
Failure failureOf(const std::exception& error);

// The file an error's sentence names, or an empty path when it names none: then the sentence is
// a cause, and the edge that reports it names the file.
std::filesystem::path fileNamedBy(const std::exception& error);

} // namespace orvo
