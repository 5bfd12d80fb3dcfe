#pragma once

#include "OrvoKit/OrvoError.h"

namespace lumetra {

// A value that JSON cannot express (a NaN or an infinity).
class JsonEncodingError : public orvo::OrvoError {
public:
    using OrvoError::OrvoError;
};

// JSON text that does not hold what was expected of it.
class JsonDecodingError : public orvo::OrvoError {
public:
    using OrvoError::OrvoError;
};

} // namespace lumetra
