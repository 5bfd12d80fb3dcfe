#pragma once

#include "OrvoKit/OrvoError.h"

#include <exception>
#include <filesystem>
#include <string>
#include <string_view>

namespace lumetra {

// A file cut short or damaged of which something can still be opened: the rows before the
// damage, or the table without the value labels past it. The sentence says what is wrong;
// each edge adds how to open what is left in its own terms (remedyHint).
class DamagedFileError : public orvo::OrvoError {
public:
    // whatOpens: what opening it as a damaged file shows ("them", "it without the value labels
    // past the cut").
    DamagedFileError(std::string sentence, std::string whatOpens,
                     std::filesystem::path namedFile = {})
        : OrvoError(std::move(sentence), std::move(namedFile)), whatOpens(std::move(whatOpens)) {}

    std::string whatOpens;
};

// A file whose texts are in no encoding this program reads them in as the file says: another,
// chosen by the user, reads it. Each edge says how to choose one.
class EncodingError : public orvo::OrvoError {
public:
    using OrvoError::OrvoError;
};

// How an edge offers what can still be done with a file that failed: its way of opening a
// damaged file ("--partial", "File ▸ Open Damaged File…") and of choosing an encoding
// ("--encoding", "File ▸ Reopen with Encoding…").
struct EdgeRemedies {
    std::string_view openDamaged;
    std::string_view chooseEncoding;
};

// " --partial opens them." for a DamagedFileError, " --encoding reads it in another." for an
// EncodingError, in the edge's words; empty for any other failure.
std::string remedyHint(const std::exception& error, const EdgeRemedies& edge);

} // namespace lumetra
