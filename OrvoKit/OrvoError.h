#pragma once

#include <exception>
#include <filesystem>
#include <optional>
#include <string>

namespace orvo {

// The one error type of our own code: it carries the complete sentence the user is shown and,
// when that sentence already names the file it is about, that file (so that an edge which names
// the file it worked on does not name it twice). No code, no cause, no location.
class OrvoError : public std::exception {
public:
    explicit OrvoError(std::string sentence, std::filesystem::path namedFile = {})
        : errorDescription(std::move(sentence)), namedFile(std::move(namedFile)) {}

    const char* what() const noexcept override;

    std::optional<std::string> errorDescription;
    std::filesystem::path namedFile;
};

// The file an error's sentence names (OrvoError or SystemError), or an empty path when it names
// none: then the sentence is a cause, and the edge that reports it names the file.
std::filesystem::path fileNamedBy(const std::exception& error);

} // namespace orvo
