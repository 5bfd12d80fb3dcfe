/*
 * Turns a caught exception into a Failure by its dynamic type, so that callers can read its kind,
 * code and file.
 */
#include "OrvoKit/OrvoError.h"

namespace orvo {

const char* OrvoError::what() const noexcept {
    return failed.detail.empty() ? "An unknown error occurred." : failed.detail.c_str();
}

Failure failureOf(const std::exception& error) {
    if (const auto* ours = dynamic_cast<const OrvoError*>(&error)) {
        return ours->failure();
    }
    // A std::filesystem::filesystem_error lands here too, being a system_error; its text is kept
    // but file stays empty.
    if (const auto* system = dynamic_cast<const std::system_error*>(&error)) {
        return {FailureKind::file, system->code(), system->what(), {}};
    }
    return {FailureKind::content, {}, error.what(), {}};
}

std::filesystem::path fileNamedBy(const std::exception& error) {
    if (const auto* ours = dynamic_cast<const OrvoError*>(&error)) {
        return ours->failure().file;
    }
    return {};
}

} // namespace orvo
