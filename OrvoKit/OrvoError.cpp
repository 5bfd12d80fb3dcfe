/*
 * Supplies an error's text and finds the file it names by testing its dynamic type; other
 * exception types give an empty path.
 */
#include "OrvoKit/OrvoError.h"

#include "OrvoKit/SystemError.h"

namespace orvo {

const char* OrvoError::what() const noexcept {
    // The description is a public optional, so it may have been emptied since construction.
    return errorDescription ? errorDescription->c_str() : "An unknown error occurred.";
}

std::filesystem::path fileNamedBy(const std::exception& error) {
    if (const auto* ours = dynamic_cast<const OrvoError*>(&error)) {
        return ours->namedFile;
    }
    if (const auto* system = dynamic_cast<const SystemError*>(&error)) {
        return system->namedFile();
    }
    return {};
}

} // namespace orvo
