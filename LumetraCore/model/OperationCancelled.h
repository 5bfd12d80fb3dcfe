#pragma once

#include <exception>

namespace lumetra {

// Thrown by work that noticed its cancellation; callers drop it silently, never show it.
class OperationCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "The operation was cancelled."; }
};

} // namespace lumetra
