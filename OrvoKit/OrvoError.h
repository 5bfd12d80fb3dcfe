#pragma once

#include <exception>
#include <optional>
#include <string>

namespace orvo {

// The one error type of our own code: it carries the complete sentence the user is shown,
// and nothing else (no code, no cause, no location).
class OrvoError : public std::exception {
public:
    explicit OrvoError(std::string sentence) : errorDescription(std::move(sentence)) {}

    const char* what() const noexcept override;

    std::optional<std::string> errorDescription;
};

} // namespace orvo
