#pragma once

#include "OrvoKit/OrvoError.h"

#include <exception>
#include <filesystem>
#include <string>
#include <string_view>

namespace lumetra {

// A file cut short or damaged of which something can still be opened: the rows before the
// damage, or the table without the value labels past it. The sentence says what is wrong;
// each edge adds how to open what is left in its own terms (damagedFileHint).
class DamagedFileError : public orvo::OrvoError {
public:
    // whatOpens: what opening it as a damaged file shows ("them", "it without the value labels
    // past the cut").
    DamagedFileError(std::string sentence, std::string whatOpens,
                     std::filesystem::path namedFile = {})
        : OrvoError(std::move(sentence), std::move(namedFile)), whatOpens(std::move(whatOpens)) {}

    std::string whatOpens;
};

// " --partial opens them." for a DamagedFileError, with the edge's way of opening a damaged
// file ("--partial", "File ▸ Open Damaged File…"); empty for any other failure.
std::string damagedFileHint(const std::exception& error, std::string_view howToOpen);

} // namespace lumetra
