#include "OrvoKit/OrvoError.h"

namespace orvo {

const char* OrvoError::what() const noexcept {
    return errorDescription ? errorDescription->c_str() : "An unknown error occurred.";
}

} // namespace orvo
