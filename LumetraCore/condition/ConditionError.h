#pragma once

#include "OrvoKit/OrvoError.h"

#include <cstddef>
#include <string>

namespace lumetra {

// A mistake in a typed row condition, told as a sentence that says where it is ("Expected a
// value after “>” at column 6."); column is that place, counted in characters from 1.
class ConditionError : public orvo::OrvoError {
public:
    ConditionError(std::string sentence, std::size_t column)
        : orvo::OrvoError(std::move(sentence)), column(column) {}

    std::size_t column;
};

} // namespace lumetra
