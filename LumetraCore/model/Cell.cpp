/*
 * Reads, displays and compares the value a Cell holds, whichever of its three kinds it is.
 */
#include "LumetraCore/model/Cell.h"

#include "LumetraCore/model/NumberText.h"
#include "LumetraCore/model/UnicodeText.h"

namespace lumetra {

namespace {
// string() returns a reference, so a number cell needs an empty string that outlives the call.
const std::string emptyString;
}

std::optional<double> Cell::numberValue() const {
    if (const double* number = std::get_if<double>(&value)) {
        return *number;
    }
    return std::nullopt;
}

const std::string& Cell::string() const {
    if (const Text* text = std::get_if<Text>(&value)) {
        return text->value;
    }
    if (const Missing* missing = std::get_if<Missing>(&value)) {
        return missing->code;
    }
    return emptyString;
}

std::string Cell::displayText() const {
    if (const double* number = std::get_if<double>(&value)) {
        return numberText(*number);
    }
    return string();
}

bool operator==(const Cell& left, const Cell& right) {
    // A text "a" and a missing code "a" hold equal strings but are different cells.
    if (left.kind() != right.kind()) {
        return false;
    }
    if (left.isNumber()) {
        // Compared as doubles: a NaN cell is unequal even to itself, and 0.0 equals -0.0.
        return *left.numberValue() == *right.numberValue();
    }
    return canonicallyEqual(left.string(), right.string());
}

} // namespace lumetra
