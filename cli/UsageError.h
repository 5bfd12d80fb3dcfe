#pragma once

#include "OrvoKit/OrvoError.h"

namespace lumetra::cli {

// A command line that cannot be carried out as written; reported with exit status 2.
class UsageError : public orvo::OrvoError {
public:
    using OrvoError::OrvoError;
};

} // namespace lumetra::cli
