/*
 * Evaluates a condition as a tree whose nodes answer yes, no or unknown for the cells of one row.
 * Nodes that look at a variable read it through a column reader, which turns missing cells into an
 * empty optional; most of them answer unknown for it, while the test for missing values gives a
 * definite answer. Joining nodes combine their children's answers by three-valued logic. Children
 * are held by shared pointers to const, and testing changes nothing in a node. Readers point at
 * the variables they were made for, so these must outlive the tree.
 */
#pragma once

// The nodes a row condition is made of, and how each tests a row's cells. RowCondition's parser
// makes them; each is tested from any number of threads.
#include "LumetraCore/condition/RowCondition.h"
#include "LumetraCore/model/CellView.h"
#include "LumetraCore/model/Variable.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lumetra {

namespace condition {

using Cells = std::vector<CellView>;

// Three-valued, as SQL and SPSS have it: a comparison with a missing value is unknown, not false,
// so that `not (x == 1)` leaves out a missing x just as `x != 1` does. A row is kept only when
// its condition is true.
enum class Truth : std::uint8_t { no, yes, unknown };

} // namespace condition

// The one question a node answers. The row must have a cell for each column the tree refers to,
// because the nodes index the cells without a bounds check.
struct RowCondition::Test {
    virtual ~Test() = default;
    virtual condition::Truth holds(const condition::Cells& cells) const = 0;
};

namespace condition {

using Test = RowCondition::Test;

inline Truth truth(bool value) {
    return value ? Truth::yes : Truth::no;
}
using TestPointer = std::shared_ptr<const Test>;

enum class Comparison { equal, notEqual, less, lessOrEqual, greater, greaterOrEqual };

// The sign must be one of the six written as here: whatever is not recognised falls through to
// greaterOrEqual.
inline Comparison comparisonOf(const std::string& sign) {
    if (sign == "==") {
        return Comparison::equal;
    }
    if (sign == "!=") {
        return Comparison::notEqual;
    }
    if (sign == "<") {
        return Comparison::less;
    }
    if (sign == "<=") {
        return Comparison::lessOrEqual;
    }
    return sign == ">" ? Comparison::greater : Comparison::greaterOrEqual;
}

// a < b read as b > a.
inline Comparison mirrored(Comparison comparison) {
    // Swaps the sides and does not negate: 5 < x becomes x > 5, not x >= 5. Equality reads the
    // same from both sides and is returned unchanged.
    switch (comparison) {
    case Comparison::less:
        return Comparison::greater;
    case Comparison::lessOrEqual:
        return Comparison::greaterOrEqual;
    case Comparison::greater:
        return Comparison::less;
    case Comparison::greaterOrEqual:
        return Comparison::lessOrEqual;
    default:
        return comparison;
    }
}

// For string views the order goes by byte value, so "B" comes before "a".
template <typename T> bool compare(const T& a, Comparison comparison, const T& b) {
    switch (comparison) {
    case Comparison::equal:
        return a == b;
    case Comparison::notEqual:
        return a != b;
    case Comparison::less:
        return a < b;
    case Comparison::lessOrEqual:
        return a <= b;
    case Comparison::greater:
        return a > b;
    case Comparison::greaterOrEqual:
        return a >= b;
    }
    return false;
}

// How one variable's cells are read: a number that is not missing, or a text that is not.
struct ColumnReader {
    std::size_t column = 0;
    // Not owned. Copies of the reader share the pointer, so the variable has to stay in place as
    // long as any of them is used.
    const Variable* variable = nullptr;
    std::vector<std::pair<double, double>> missingNumbers; // the user-missing ranges

    explicit ColumnReader(std::size_t column, const Variable& variable)
        : column(column), variable(&variable) {
        for (const MissingRange& range : variable.ranges) {
            // Ranges with an end that is not a number are left out here; text() asks the variable
            // itself about those.
            if (range.lo.isNumber() && range.hi.isNumber()) {
                missingNumbers.emplace_back(*range.lo.numberValue(), *range.hi.numberValue());
            }
        }
    }

    std::optional<double> number(const Cells& cells) const {
        const CellView& cell = cells[column];
        if (cell.kind != Cell::Case::number) {
            return std::nullopt;
        }
        const double x = cell.number();
        for (const auto& [lo, hi] : missingNumbers) {
            // Both ends belong to the range: with 97 to 99, the values 97 and 99 are missing and
            // 96.5 is not. A range with equal ends covers a single value.
            if (lo <= x && x <= hi) {
                return std::nullopt;
            }
        }
        return x;
    }

    std::optional<std::string_view> text(const Cells& cells) const {
        const CellView& cell = cells[column];
        if (cell.kind != Cell::Case::text) {
            return std::nullopt;
        }
        // Checking for ranges first avoids building a string for each row when the variable has
        // none.
        if (!variable->ranges.empty() && variable->isMissing(Cell::text(std::string(cell.text)))) {
            return std::nullopt;
        }
        // The view points to the cell's text, so it is valid only as long as that text is.
        return cell.text;
    }

    bool isMissing(const Cells& cells) const {
        // A cell whose kind does not fit its variable, such as a text under a numeric one, counts
        // as missing as well.
        return variable->isNumeric() ? !number(cells) : !text(cells);
    }
};

// "a and b and c": one node of every term, so that a long chain is no deep tree.
struct All final : Test {
    std::vector<TestPointer> terms;
    explicit All(std::vector<TestPointer> terms) : terms(std::move(terms)) {}
    // A no settles the answer at once. An unknown is just remembered, since a later no still
    // outweighs it: yes, unknown, yes gives unknown, while yes, unknown, no gives no. Without
    // terms the answer is yes.
    Truth holds(const Cells& cells) const override {
        Truth result = Truth::yes;
        for (const TestPointer& term : terms) {
            const Truth value = term->holds(cells);
            if (value == Truth::no) {
                return Truth::no;
            }
            if (value == Truth::unknown) {
                result = Truth::unknown;
            }
        }
        return result;
    }
};

// The counterpart of All: the first yes settles the answer, so unknown, yes gives yes and unknown,
// no gives unknown. Without terms the answer is no.
struct Any final : Test {
    std::vector<TestPointer> terms;
    explicit Any(std::vector<TestPointer> terms) : terms(std::move(terms)) {}
    Truth holds(const Cells& cells) const override {
        Truth result = Truth::no;
        for (const TestPointer& term : terms) {
            const Truth value = term->holds(cells);
            if (value == Truth::yes) {
                return Truth::yes;
            }
            if (value == Truth::unknown) {
                result = Truth::unknown;
            }
        }
        return result;
    }
};

struct Negation final : Test {
    TestPointer a;
    explicit Negation(TestPointer a) : a(std::move(a)) {}
    Truth holds(const Cells& cells) const override {
        const Truth value = a->holds(cells);
        // Unknown stays unknown, so negating a comparison does not let rows with a missing value
        // in.
        return value == Truth::unknown ? value : truth(value == Truth::no);
    }
};

struct Constant final : Test {
    bool value;
    explicit Constant(bool value) : value(value) {}
    Truth holds(const Cells&) const override { return truth(value); }
};

// The variable stands on the left of the comparison, so a condition typed as 5 < x has to be
// mirrored before it becomes this node. Numbers are compared exactly, without a tolerance.
struct NumberAgainstValue final : Test {
    ColumnReader reader;
    Comparison comparison;
    double value;
    NumberAgainstValue(ColumnReader reader, Comparison comparison, double value)
        : reader(std::move(reader)), comparison(comparison), value(value) {}
    Truth holds(const Cells& cells) const override {
        const std::optional<double> x = reader.number(cells);
        return x ? truth(compare(*x, comparison, value)) : Truth::unknown;
    }
};

// Equal (or not) to any of the values whose label was named.
struct NumberAmongValues final : Test {
    ColumnReader reader;
    std::vector<double> values;
    // True asks for equality with one of the values, false for difference from all of them. With
    // the values 1 and 3 and false here, 2 gives yes, 3 gives no and a missing cell gives unknown.
    bool among;
    NumberAmongValues(ColumnReader reader, std::vector<double> values, bool among)
        : reader(std::move(reader)), values(std::move(values)), among(among) {}
    Truth holds(const Cells& cells) const override {
        const std::optional<double> x = reader.number(cells);
        return x ? truth((std::find(values.begin(), values.end(), *x) != values.end()) == among)
                 : Truth::unknown;
    }
};

struct NumberAgainstNumber final : Test {
    ColumnReader a, b;
    Comparison comparison;
    NumberAgainstNumber(ColumnReader a, Comparison comparison, ColumnReader b)
        : a(std::move(a)), b(std::move(b)), comparison(comparison) {}
    Truth holds(const Cells& cells) const override {
        const std::optional<double> x = a.number(cells);
        // The second variable is read only if the first has a value, so an empty y stands for
        // either side missing.
        const std::optional<double> y = x ? b.number(cells) : std::nullopt;
        return y ? truth(compare(*x, comparison, *y)) : Truth::unknown;
    }
};

struct TextAgainstValue final : Test {
    ColumnReader reader;
    Comparison comparison;
    std::string value;
    std::vector<std::string> labelled; // the values whose label is `value`, for = and !=
    TextAgainstValue(ColumnReader reader, Comparison comparison, std::string value,
                     std::vector<std::string> labelled)
        : reader(std::move(reader)), comparison(comparison), value(std::move(value)),
          labelled(std::move(labelled)) {}
    Truth holds(const Cells& cells) const override {
        const std::optional<std::string_view> x = reader.text(cells);
        if (!x) {
            return Truth::unknown;
        }
        // Labels count for equality alone. With the value "Yes" and "Y" among the labelled values,
        // a cell "Y" passes the test for equal and fails the one for notEqual. The other
        // comparisons use the cell's own text.
        if (comparison == Comparison::equal || comparison == Comparison::notEqual) {
            const bool same =
                *x == value || std::find(labelled.begin(), labelled.end(), *x) != labelled.end();
            return truth(same == (comparison == Comparison::equal));
        }
        return truth(compare(*x, comparison, std::string_view(value)));
    }
};

// Compares the texts the two cells hold; value labels play no part.
struct TextAgainstText final : Test {
    ColumnReader a, b;
    Comparison comparison;
    TextAgainstText(ColumnReader a, Comparison comparison, ColumnReader b)
        : a(std::move(a)), b(std::move(b)), comparison(comparison) {}
    Truth holds(const Cells& cells) const override {
        const std::optional<std::string_view> x = a.text(cells);
        const std::optional<std::string_view> y = x ? b.text(cells) : std::nullopt;
        return y ? truth(compare(*x, comparison, *y)) : Truth::unknown;
    }
};

// contains() and startswith(): in a text, or in the label of a labelled number.
struct TextHolds final : Test {
    ColumnReader reader;
    std::string part;
    bool atStart;
    // Owned by the node, so the view that holds() takes of a label stays valid while the label is
    // searched.
    std::vector<std::pair<double, std::string>> labels; // for a numeric variable
    TextHolds(ColumnReader reader, std::string part, bool atStart,
              std::vector<std::pair<double, std::string>> labels)
        : reader(std::move(reader)), part(std::move(part)), atStart(atStart),
          labels(std::move(labels)) {}
    Truth holds(const Cells& cells) const override {
        std::optional<std::string_view> text;
        if (reader.variable->isNumeric()) {
            const std::optional<double> x = reader.number(cells);
            if (!x) {
                return Truth::unknown;
            }
            const auto found = std::find_if(labels.begin(), labels.end(),
                                            [&](const auto& label) { return label.first == *x; });
            if (found == labels.end()) {
                return Truth::no; // a value without a label holds no text
            }
            text = found->second;
        } else {
            text = reader.text(cells);
        }
        if (!text) {
            return Truth::unknown;
        }
        // Upper and lower case are told apart, and an empty part is held by any text.
        return truth(atStart ? text->starts_with(part)
                             : text->find(part) != std::string_view::npos);
    }
};

// Answers yes or no and does not give unknown, so its negation keeps exactly the rows it turns
// down.
struct IsMissing final : Test {
    ColumnReader reader;
    bool systemOnly;
    IsMissing(ColumnReader reader, bool systemOnly)
        : reader(std::move(reader)), systemOnly(systemOnly) {}
    Truth holds(const Cells& cells) const override {
        if (systemOnly) {
            const CellView& cell = cells[reader.column];
            // Only a missing cell with the code "." or no code counts here. Another code, such as
            // Stata's ".a", gives no, and so does a number within a user-missing range.
            return truth(cell.kind == Cell::Case::missing &&
                         (cell.text == "." || cell.text.empty()));
        }
        return truth(reader.isMissing(cells));
    }
};

// A numeric variable on its own, as Stata and SPSS read it: true when not missing and not 0.
struct NonZero final : Test {
    ColumnReader reader;
    explicit NonZero(ColumnReader reader) : reader(std::move(reader)) {}
    Truth holds(const Cells& cells) const override {
        const std::optional<double> x = reader.number(cells);
        // Negative numbers count as true too; 0 gives no, and a missing value gives unknown.
        return x ? truth(*x != 0) : Truth::unknown;
    }
};

} // namespace condition

} // namespace lumetra
