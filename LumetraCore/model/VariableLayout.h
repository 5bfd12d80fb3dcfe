#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumetra {

// SPSS's level of measurement, which its users read as how a variable may be analysed.
enum class Measure : std::uint8_t { unknown, nominal, ordinal, scale };
// How a column's values stand in their cells.
enum class Alignment : std::uint8_t { unknown, left, center, right };

// How a file asks for a variable to be shown: its measure, its column width in characters
// (0 where the file gives none) and its alignment. Only SPSS system files hold all three.
struct VariableLayout {
    Measure measure = Measure::unknown;
    Alignment alignment = Alignment::unknown;
    std::uint32_t width = 0;

    bool empty() const {
        return measure == Measure::unknown && alignment == Alignment::unknown && width == 0;
    }
    friend bool operator==(const VariableLayout&, const VariableLayout&) = default;
};

// "nominal", "ordinal", "scale" ("" for unknown), as the dictionary's JSON writes them, and back.
std::string_view measureKey(Measure measure);
std::optional<Measure> measureOfKey(std::string_view key);
// "Nominal", "Ordinal", "Scale", as SPSS shows them ("" for unknown).
std::string_view measureName(Measure measure);
// "left", "center", "right" ("" for unknown), and back.
std::string_view alignmentKey(Alignment alignment);
std::optional<Alignment> alignmentOfKey(std::string_view key);
// "Left", "Center", "Right" ("" for unknown).
std::string_view alignmentName(Alignment alignment);

// A custom attribute of a variable or of the file: a name and one value or, for an array
// attribute, several (SPSS shows them as name[1], name[2], …).
struct Attribute {
    std::string name;
    std::vector<std::string> values;

    // SPSS keeps attributes of its own under names that start with "@" or "$@" (the variable's
    // role is "$@Role"); SPSS and PSPP leave them out of what they display.
    bool isInternal() const { return name.starts_with('@') || name.starts_with("$@"); }

    friend bool operator==(const Attribute&, const Attribute&) = default;
};
using Attributes = std::vector<Attribute>;

// An attribute's values as one text: "a, b, c".
std::string attributeValuesText(const Attribute& attribute);
// The attributes SPSS shows (not its own) as one line: "Source = Q12; Waves = 1, 2, 3"; empty
// for none.
std::string attributesText(const Attributes& attributes);

} // namespace lumetra
