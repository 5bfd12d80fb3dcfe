/*
 * Translates measures and alignments to and from their keys and display names, and writes custom
 * attributes as text. The translations rest on arrays indexed by the enumerator's value, read by
 * index one way and searched the other. The text for a whole attribute list is built from the text
 * of each attribute's values.
 */
#include "LumetraCore/model/VariableLayout.h"

#include <array>

namespace lumetra {

namespace {

// The index of the match is the enumerator's value: "ordinal" is found at 2, which is
// Measure::ordinal. The empty key matches at 0 and gives unknown, whereas a key not in the array,
// "Ordinal" with its capital included, gives no value.
template <typename Enum, std::size_t count>
std::optional<Enum> enumOfKey(const std::array<std::string_view, count>& keys,
                              std::string_view key) {
    for (std::size_t i = 0; i < count; ++i) {
        if (keys[i] == key) {
            return static_cast<Enum>(i);
        }
    }
    return std::nullopt;
}

// The order here and in the three arrays below must follow the enumerations; a new enumerator
// needs its entry at the same index in both of its arrays.
constexpr std::array<std::string_view, 4> measureKeys = {"", "nominal", "ordinal", "scale"};
constexpr std::array<std::string_view, 4> measureNames = {"", "Nominal", "Ordinal", "Scale"};
constexpr std::array<std::string_view, 4> alignmentKeys = {"", "left", "center", "right"};
constexpr std::array<std::string_view, 4> alignmentNames = {"", "Left", "Center", "Right"};

} // namespace

std::string_view measureKey(Measure measure) {
    // A value outside the enumeration throws std::out_of_range.
    return measureKeys.at(static_cast<std::size_t>(measure));
}

std::optional<Measure> measureOfKey(std::string_view key) {
    return enumOfKey<Measure>(measureKeys, key);
}

std::string_view measureName(Measure measure) {
    return measureNames.at(static_cast<std::size_t>(measure));
}

std::string_view alignmentKey(Alignment alignment) {
    return alignmentKeys.at(static_cast<std::size_t>(alignment));
}

std::optional<Alignment> alignmentOfKey(std::string_view key) {
    return enumOfKey<Alignment>(alignmentKeys, key);
}

std::string_view alignmentName(Alignment alignment) {
    return alignmentNames.at(static_cast<std::size_t>(alignment));
}

std::string attributeValuesText(const Attribute& attribute) {
    std::string out;
    for (std::size_t i = 0; i < attribute.values.size(); ++i) {
        out += i > 0 ? ", " : "";
        out += attribute.values[i];
    }
    return out;
}

std::string attributesText(const Attributes& attributes) {
    std::string out;
    for (const Attribute& attribute : attributes) {
        // Skipped before anything is written, so that no separator is left behind.
        if (attribute.isInternal()) {
            continue;
        }
        // Tests the text, not the position: after a leading "$@Role" is skipped, the next
        // attribute still starts the line without "; ".
        out += out.empty() ? "" : "; ";
        out += attribute.name;
        out += " = ";
        out += attributeValuesText(attribute);
    }
    return out;
}

} // namespace lumetra
