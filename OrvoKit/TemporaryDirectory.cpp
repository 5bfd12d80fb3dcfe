/*
 * Reads the environment on each call, so a changed TMPDIR counts from the next call on.
 */
#include "OrvoKit/TemporaryDirectory.h"

#include <cstdlib>

namespace orvo {

std::filesystem::path temporaryDirectory() {
    const char* configured = std::getenv("TMPDIR");
    if (configured != nullptr && *configured != '\0') {
        return configured;
    }
    return "/tmp";
}

} // namespace orvo
