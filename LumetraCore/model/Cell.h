#pragma once

#include <optional>
#include <string>
#include <variant>

namespace lumetra {

// One value of a table: a number (user-missing values included), a text, or a value the file
// itself marks as missing ("." system-missing, ".a" … ".z" tagged).
class Cell {
public:
    enum class Case { number, text, missing };

    static Cell number(double value) { return Cell(value); }
    static Cell text(std::string value) { return Cell(Text{std::move(value)}); }
    static Cell missing(std::string code) { return Cell(Missing{std::move(code)}); }

    Case kind() const { return static_cast<Case>(value.index()); }
    bool isNumber() const { return kind() == Case::number; }
    bool isText() const { return kind() == Case::text; }
    bool isMissingCode() const { return kind() == Case::missing; }

    std::optional<double> numberValue() const;
    // The payload of a text or missing cell; empty for a number.
    const std::string& string() const;

    std::string displayText() const;

    friend bool operator==(const Cell& left, const Cell& right);

private:
    struct Text {
        std::string value;
    };
    struct Missing {
        std::string code;
    };
    explicit Cell(double number) : value(number) {}
    explicit Cell(Text text) : value(std::move(text)) {}
    explicit Cell(Missing missing) : value(std::move(missing)) {}

    std::variant<double, Text, Missing> value;
};

} // namespace lumetra
