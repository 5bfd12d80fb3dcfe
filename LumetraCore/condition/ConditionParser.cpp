/*
 * Turns the text of a condition into a tree of tests by recursive descent. The text is first cut
 * into tokens; then parseOr, parseAnd, parseNot and parsePrimary call one another from the loosest
 * binding to the tightest, and values become Operands. The method comparison picks the test to
 * build from the sorts of its two operands and from the variable's labels and format, and inrange
 * and inlist are put together from the same comparisons. The methods share one position in the
 * token list and note each variable they resolve, from which parse fills the caller's column
 * results. A mistake ends the parse with a ConditionError.
 */
#include "LumetraCore/condition/ConditionParser.h"

#include "LumetraCore/condition/ConditionError.h"
#include "LumetraCore/condition/ConditionTokens.h"
#include "LumetraCore/condition/NameSuggestion.h"
#include "LumetraCore/model/DateText.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <set>

namespace lumetra::condition {

namespace {

using Kind = ConditionToken::Kind;

std::string inQuotes(std::string_view text) {
    return "\u201C" + std::string(text) + "\u201D";
}

std::string atColumn(std::size_t column) {
    return " at column " + std::to_string(column);
}

// Being noreturn, it can end a function that returns a value, as in parsePrimary and parseOperand,
// with no return after it. Callers that name a column in the sentence pass the same one as the
// second argument, so the two must be changed together.
[[noreturn]] void mistake(const std::string& sentence, std::size_t column) {
    throw ConditionError(sentence, column);
}

std::string lowered(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        // tolower is undefined for negative values other than EOF, and a byte of a UTF-8 letter
        // can be negative as a plain char, hence the cast first.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return result;
}

// A value of a comparison as typed: a variable, a number, a text or date("…").
struct Operand {
    // The number and minus branches of parseOperand do not set the sort and rely on this default.
    // A date keeps its quoted part in text, unconverted, because its number depends on the format
    // of the variable it meets.
    enum class Sort { variable, number, text, date } sort = Sort::number;
    std::size_t column = 0; // the variable's
    double number = 0;
    std::string text;
    std::size_t at = 1; // where it was typed
    std::string typed;  // as typed, for a sentence
};

// Lower case, because parseFunction looks up the lowered name. A call of date goes to parseOperand
// instead, so its entry here serves the suggestion for a misspelt name.
constexpr std::string_view functionNames[] = {"missing",  "sysmis",     "inrange", "inlist",
                                              "contains", "startswith", "date"};

class Parser {
public:
    // The whole text is cut into tokens before the grammar sees any of it, so in "age 3 ?" the
    // stray "?" at column 7 is reported rather than the misplaced 3.
    Parser(std::string_view text, const std::vector<Variable>& variables)
        : tokens(conditionTokens(text)), variables(variables) {}

    // The two results are assigned after the whole text has parsed, so a ConditionError leaves the
    // caller's variables as they were.
    TestPointer parse(std::size_t& columnLimit, std::vector<std::size_t>& columns) {
        if (peek().kind == Kind::end) {
            mistake("The condition is empty.", 1);
        }
        TestPointer test = parseOr();
        // parseOr stops at the first token it cannot use, so anything left over is a mistake.
        // "(age) > 3" ends here too: parentheses hold a whole condition, not a value, and the ">"
        // after them has no left side.
        if (peek().kind != Kind::end) {
            const ConditionToken& token = peek();
            mistake("Expected \u201Cand\u201D, \u201Cor\u201D or the end" + atColumn(token.column) +
                        ", not " +
                        inQuotes(token.kind == Kind::text ? "\"" + token.text + "\"" : token.text) +
                        ".",
                    token.column);
        }
        columnLimit = highestColumn;
        columns.assign(columnsRead.begin(), columnsRead.end());
        return test;
    }

private:
    // Needs no bounds check as long as the end token stays untaken: each take() in the grammar
    // follows a check for some other kind, so position stops at the end token at the latest.
    const ConditionToken& peek() const { return tokens[position]; }
    const ConditionToken& take() { return tokens[std::min(position++, tokens.size() - 1)]; }

    // The loosest level: "a or b and c" becomes Any of a and All of b and c. A run of "or" gives
    // one flat list of terms, not a nested pair for each sign, and a single term is passed on
    // unwrapped.
    TestPointer parseOr() {
        std::vector<TestPointer> terms{parseAnd()};
        while (peek().kind == Kind::orSign) {
            take();
            terms.push_back(parseAnd());
        }
        return terms.size() == 1 ? terms.front() : std::make_shared<Any>(std::move(terms));
    }

    TestPointer parseAnd() {
        std::vector<TestPointer> terms{parseNot()};
        while (peek().kind == Kind::andSign) {
            take();
            terms.push_back(parseNot());
        }
        return terms.size() == 1 ? terms.front() : std::make_shared<All>(std::move(terms));
    }

    // Binds tighter than "and" but looser than a comparison, since parsePrimary reads the
    // comparison whole: "not age > 5 and sex = 1" negates just the first part.
    TestPointer parseNot() {
        // not not x is x: a long run of them costs neither the parse nor each row a level.
        bool negated = false;
        while (peek().kind == Kind::notSign) {
            take();
            negated = !negated;
        }
        TestPointer test = parsePrimary();
        return negated ? std::make_shared<Negation>(std::move(test)) : test;
    }

    // Parentheses nest; deeper than any condition a person writes, they are refused before the
    // parse runs out of stack.
    static constexpr std::size_t deepestNesting = 100;

    // A label that names only missing values (a Stata missing code .a, an SPSS user-missing 9 or
    // "NA"): such a label is found, and what it names meets no comparison.
    [[noreturn]] static void refuseMissingLabel(const Operand& label, const Variable& variable,
                                                const std::string& missingValue) {
        mistake(label.typed + " labels the missing value " + missingValue + " of " +
                    inQuotes(variable.name) + atColumn(label.at) +
                    ", and a missing value meets no comparison: missing(" + variable.name +
                    ") keeps the rows of every missing value.",
                label.at);
    }

    // Reads a condition in parentheses, a function call, a comparison or a bare numeric variable.
    // The reference to the first token stays valid throughout, because the token list does not
    // change after construction.
    TestPointer parsePrimary() {
        const ConditionToken& token = peek();
        if (token.kind == Kind::open) {
            take();
            // Checked before the recursion, so the 101st open parenthesis is refused without going
            // deeper. Parentheses of function calls are not counted: their arguments are single
            // values and cannot nest conditions.
            if (++depth > deepestNesting) {
                mistake("The condition nests parentheses more than " +
                            std::to_string(deepestNesting) + " deep" + atColumn(token.column) + ".",
                        token.column);
            }
            TestPointer test = parseOr();
            // Counts open levels, not parentheses in total: "(a) and (b)" reaches a depth of 1
            // twice.
            --depth;
            if (peek().kind != Kind::close) {
                mistake("Expected \u201C)\u201D" + atColumn(peek().column) +
                            " to close the \u201C(\u201D" + atColumn(token.column) + ".",
                        peek().column);
            }
            take();
            return test;
        }
        // Looking one token ahead is in bounds because a name is never the last token; the end
        // token follows it. A call of date is left out here as it yields a value to compare, not a
        // test.
        if (token.kind == Kind::name && tokens[position + 1].kind == Kind::open &&
            lowered(token.text) != "date") {
            return parseFunction();
        }
        const Operand left = parseOperand("at the start", token);
        if (peek().kind == Kind::compare) {
            const ConditionToken& sign = take();
            const Operand right = parseOperand(
                "after " + inQuotes(sign.typed.empty() ? sign.text : sign.typed), sign);
            return comparison(left, comparisonOf(sign.text), right, sign.column);
        }
        // A numeric variable alone is a test of its own, as in "employed and age > 30". A text
        // variable, a number, a quoted text or a date alone falls through to the mistake.
        if (left.sort == Operand::Sort::variable && variables[left.column].isNumeric()) {
            return std::make_shared<NonZero>(reader(left));
        }
        mistake("Expected a comparison after " + inQuotes(left.typed) + atColumn(peek().column) +
                    ".",
                peek().column);
    }

    // A value; `where` says where it was wanted ("after “>”") for a sentence.
    Operand parseOperand(const std::string& where, const ConditionToken& before) {
        const ConditionToken& token = peek();
        Operand operand;
        operand.at = token.column;
        switch (token.kind) {
        case Kind::number:
            take();
            operand.number = token.number;
            operand.typed = token.text;
            return operand;
        case Kind::minus: {
            take();
            // The tokenizer gives the minus a token of its own, so the sign is joined to its
            // number here. "- 5" with a space therefore reads as -5, while a minus before a
            // variable or a parenthesis is refused.
            if (peek().kind != Kind::number) {
                mistake("Expected a number after \u201C-\u201D" + atColumn(peek().column) + ".",
                        peek().column);
            }
            const ConditionToken& number = take();
            operand.number = -number.number;
            operand.typed = "-" + number.text;
            return operand;
        }
        case Kind::text:
            take();
            operand.sort = Operand::Sort::text;
            operand.text = token.text;
            operand.typed = "\"" + token.text + "\"";
            return operand;
        case Kind::name: {
            take();
            // The parenthesis decides: without one after it, "date" is looked up as a variable, so
            // a table may have a column of that name.
            if (lowered(token.text) == "date" && peek().kind == Kind::open) {
                take();
                if (peek().kind != Kind::text) {
                    mistake("date() takes a quoted date such as \"2026-05-01\"" +
                                atColumn(peek().column) + ".",
                            peek().column);
                }
                operand.sort = Operand::Sort::date;
                operand.text = take().text;
                operand.typed = "date(\"" + operand.text + "\")";
                expectClose(token);
                return operand;
            }
            operand.sort = Operand::Sort::variable;
            operand.column = variableNamed(token);
            operand.typed = token.text;
            return operand;
        }
        default:
            break;
        }
        (void)before;
        mistake("Expected a value " + where + atColumn(token.column) + ".", token.column);
    }

    void expectClose(const ConditionToken& function) {
        if (peek().kind != Kind::close) {
            mistake("Expected \u201C)\u201D" + atColumn(peek().column) + " to end " +
                        inQuotes(function.text + "(") + atColumn(function.column) + ".",
                    peek().column);
        }
        take();
    }

    // Finds a variable's index by exact name first and without regard to case second, then records
    // it as read. With "Age" and "age" both in the table, "age" finds the second, while "AGE" fits
    // two and is refused as unknown.
    std::size_t variableNamed(const ConditionToken& token) {
        std::optional<std::size_t> found;
        for (std::size_t i = 0; i < variables.size(); ++i) {
            if (variables[i].name == token.text) {
                found = i;
                break;
            }
        }
        if (!found) {
            // SPSS names ignore case: "AGE" finds "age" when no other name would do.
            const std::string wanted = lowered(token.text);
            for (std::size_t i = 0; i < variables.size(); ++i) {
                if (lowered(variables[i].name) == wanted) {
                    if (found) {
                        // A second match makes the name ambiguous. Clearing the first sends it to
                        // the mistake below instead of silently picking a column.
                        found.reset();
                        break;
                    }
                    found = i;
                }
            }
        }
        if (!found) {
            std::vector<std::string_view> names;
            names.reserve(variables.size());
            for (const Variable& variable : variables) {
                names.push_back(variable.name);
            }
            const std::optional<std::string_view> suggestion = nearestName(token.text, names);
            mistake("Unknown variable " + inQuotes(token.text) + atColumn(token.column) +
                        (suggestion ? " (did you mean " + inQuotes(*suggestion) + "?)" : "."),
                    token.column);
        }
        // One past the index, so 0 is left to mean that no variable was read, as for "1 = 1". For
        // columns 2 and 5 the limit is 6.
        highestColumn = std::max(highestColumn, *found + 1);
        columnsRead.insert(*found);
        return *found;
    }

    ColumnReader reader(const Operand& operand) const {
        return ColumnReader(operand.column, variables[operand.column]);
    }

    // Called by parsePrimary once it has seen a name and an open parenthesis, which is why both
    // are taken unchecked. Arguments are collected first and judged by the function's own rules
    // afterwards.
    TestPointer parseFunction() {
        const ConditionToken& name = take();
        const std::string function = lowered(name.text);
        take(); // (
        if (std::find(std::begin(functionNames), std::end(functionNames), function) ==
            std::end(functionNames)) {
            const std::optional<std::string_view> suggestion =
                nearestName(name.text, {std::begin(functionNames), std::end(functionNames)});
            mistake("Unknown function " + inQuotes(name.text) + atColumn(name.column) +
                        (suggestion ? " (did you mean " + inQuotes(*suggestion) + "?)" : "."),
                    name.column);
        }
        std::vector<Operand> arguments;
        if (peek().kind != Kind::close) {
            for (;;) {
                // Arguments are single values, so a call inside a call is not read as one, except
                // date("…"), which parseOperand handles itself.
                arguments.push_back(parseOperand("in " + inQuotes(name.text + "()"), name));
                if (peek().kind != Kind::comma) {
                    break;
                }
                take();
            }
        }
        expectClose(name);
        // The count is tested before front(), which must not be called on an empty list; each use
        // therefore has to ask for at least one argument.
        const auto wantVariableFirst = [&](std::size_t least, std::size_t most, const char* shape) {
            if (arguments.size() < least || arguments.size() > most ||
                arguments.front().sort != Operand::Sort::variable) {
                mistake(inQuotes(function + "()") + " takes " + shape + atColumn(name.column) + ".",
                        name.column);
            }
        };
        if (function == "missing" || function == "sysmis") {
            wantVariableFirst(1, 1, "one variable");
            return std::make_shared<IsMissing>(reader(arguments[0]), function == "sysmis");
        }
        if (function == "inrange") {
            wantVariableFirst(3, 3, "a variable and two bounds");
            // Both bounds belong to the range: inrange(age, 18, 65) is age >= 18 and age <= 65. A
            // bound goes through comparison like any typed value, so it may also be a variable or
            // a date.
            return std::make_shared<All>(std::vector<TestPointer>{
                comparison(arguments[0], Comparison::greaterOrEqual, arguments[1], name.column),
                comparison(arguments[0], Comparison::lessOrEqual, arguments[2], name.column)});
        }
        if (function == "inlist") {
            wantVariableFirst(2, SIZE_MAX, "a variable and one or more values");
            std::vector<TestPointer> terms;
            // One equality for each value, so inlist(city, "Oslo", "Rome") treats each text just
            // as city = "Oslo" would, labels included, and one refused value refuses the whole
            // call.
            for (std::size_t i = 1; i < arguments.size(); ++i) {
                terms.push_back(
                    comparison(arguments[0], Comparison::equal, arguments[i], name.column));
            }
            return std::make_shared<Any>(std::move(terms));
        }
        // contains, startswith
        wantVariableFirst(2, 2, "a variable and a quoted text");
        if (arguments[1].sort != Operand::Sort::text) {
            mistake(inQuotes(function + "()") + " takes a variable and a quoted text" +
                        atColumn(arguments[1].at) + ".",
                    arguments[1].at);
        }
        const Variable& variable = variables[arguments[0].column];
        std::vector<std::pair<double, std::string>> labels;
        // A number has no text of its own to search, so a numeric variable is searched through its
        // value labels and needs some. For a text variable the list stays empty.
        if (variable.isNumeric()) {
            if (variable.labels.empty()) {
                mistake(inQuotes(function + "()") + " looks into texts and value labels, and " +
                            inQuotes(variable.name) + " holds numbers without labels" +
                            atColumn(arguments[0].at) + ".",
                        arguments[0].at);
            }
            for (const auto& [value, label] : variable.labels) {
                // Label keys are kept as text; one that is no number, such as the missing code .a,
                // is skipped.
                if (const std::optional<double> number = numberOfKey(value)) {
                    labels.emplace_back(*number, label);
                }
            }
        }
        return std::make_shared<TextHolds>(reader(arguments[0]), arguments[1].text,
                                           function == "startswith", std::move(labels));
    }

    // Reads a label's key as a number if the whole key is one: "9" gives 9, while ".a" and "5x"
    // give nothing. Without the check on the end, "5x" would pass for 5.
    static std::optional<double> numberOfKey(const std::string& key) {
        double number = 0;
        const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), number);
        if (error != std::errc() || end != key.data() + key.size()) {
            return std::nullopt;
        }
        return number;
    }

    // Builds the test for two values. The operands are taken by value because they may change
    // places. The order of the cases matters: constants, two variables, a text variable, then a
    // numeric one against a number, a date and a quoted text.
    TestPointer comparison(Operand left, Comparison how, Operand right, std::size_t at) {
        // Puts the variable on the left so that the cases below need handle one order. The sign
        // has to turn with the sides: 18 <= age becomes age >= 18.
        if (left.sort != Operand::Sort::variable && right.sort == Operand::Sort::variable) {
            std::swap(left, right);
            how = mirrored(how);
        }
        if (left.sort != Operand::Sort::variable) {
            return constantComparison(left, how, right, at);
        }
        const Variable& variable = variables[left.column];
        if (right.sort == Operand::Sort::variable) {
            const Variable& other = variables[right.column];
            if (variable.isNumeric() != other.isNumeric()) {
                mistake("Cannot compare " + inQuotes(variable.name) + " with " +
                            inQuotes(other.name) + atColumn(at) +
                            ": one holds numbers and the other texts.",
                        at);
            }
            if (variable.isNumeric()) {
                return std::make_shared<NumberAgainstNumber>(reader(left), how, reader(right));
            }
            return std::make_shared<TextAgainstText>(reader(left), how, reader(right));
        }
        if (!variable.isNumeric()) {
            if (right.sort != Operand::Sort::text) {
                mistake(inQuotes(variable.name) + " holds texts: compare it with a quoted text" +
                            atColumn(right.at) + ".",
                        right.at);
            }
            // Collects each value that carries the typed text as its label. The test receives the
            // text itself as well, since the text may be a value of the variable or the label of
            // one.
            std::vector<std::string> labelled;
            bool namesAValue = false;
            for (const auto& [value, label] : variable.labels) {
                if (label == right.text) {
                    labelled.push_back(value);
                    namesAValue = namesAValue || !variable.isMissing(Cell::text(value));
                }
            }
            // Refused if each value with this label is missing, and just for = and !=. For the
            // order signs the typed text goes on to the test as it is.
            if (!labelled.empty() && !namesAValue &&
                (how == Comparison::equal || how == Comparison::notEqual)) {
                refuseMissingLabel(right, variable, "\"" + labelled.front() + "\"");
            }
            return std::make_shared<TextAgainstValue>(reader(left), how, right.text,
                                                      std::move(labelled));
        }
        // Comes before the date check, so a plain number is compared directly with a date
        // variable's numbers, without conversion.
        if (right.sort == Operand::Sort::number) {
            return std::make_shared<NumberAgainstValue>(reader(left), how, right.number);
        }
        const DateDisplay date = dateDisplayOf(variable.format, variable.formatFamily);
        if (right.sort == Operand::Sort::date) {
            if (!date.isDate()) {
                mistake(inQuotes(variable.name) + " holds no dates (its format is " +
                            variable.format + "), so it cannot be compared with " + right.typed +
                            atColumn(right.at) + ".",
                        right.at);
            }
            return dateComparison(left, how, right, date);
        }
        // A quoted text against a number: a value label, else a date.
        std::vector<double> values;
        // The first value the label names that is missing: a Stata missing code (.a), or an
        // SPSS user-missing value (9 "Refused"), which no comparison meets.
        std::string missingValue;
        bool namesAValue = false;
        for (const auto& [value, label] : variable.labels) {
            if (label != right.text) {
                continue;
            }
            const std::optional<double> number = numberOfKey(value);
            if (number) {
                // Missing values are collected as well. If 1 and 9 are both labelled "Other" and 9
                // is missing, the list holds 1 and 9, and the comparison stands because 1 is a
                // real value.
                values.push_back(*number);
            }
            if (!number || variable.isMissing(Cell::number(*number))) {
                missingValue = missingValue.empty() ? value : missingValue;
            } else {
                namesAValue = true;
            }
        }
        // Must come before the test of values: with 9 "Refused" as a missing value, the list holds
        // 9 and would otherwise build a comparison that no row meets.
        if (!namesAValue && !missingValue.empty()) {
            refuseMissingLabel(right, variable, missingValue);
        }
        if (!values.empty()) {
            // Several numbers can share one label, so the text stands for a set, and a set has no
            // place in an order.
            if (how != Comparison::equal && how != Comparison::notEqual) {
                mistake("A value label compares only with = or !=, and " + right.typed +
                            " is one of " + inQuotes(variable.name) + atColumn(right.at) + ".",
                        right.at);
            }
            return std::make_shared<NumberAmongValues>(reader(left), std::move(values),
                                                       how == Comparison::equal);
        }
        // Labels have been tried by now, so a text that is both a label and a date counts as the
        // label; date("…") skips the labels and forces the date.
        if (date.isDate()) {
            return dateComparison(left, how, right, date);
        }
        if (!variable.labels.empty()) {
            std::vector<std::string_view> labels;
            for (const auto& [value, label] : variable.labels) {
                labels.push_back(label);
            }
            const std::optional<std::string_view> suggestion = nearestName(right.text, labels);
            mistake(
                right.typed + " is no value label of " + inQuotes(variable.name) +
                    atColumn(right.at) +
                    (suggestion ? " (did you mean \"" + std::string(*suggestion) + "\"?)" : "."),
                right.at);
        }
        mistake(inQuotes(variable.name) + " holds numbers: compare it with a number" +
                    atColumn(right.at) + ".",
                right.at);
    }

    // Converts the typed date to a number in the terms of the variable's own format, once, while
    // parsing. What remains is a plain number comparison, with the date on the right.
    TestPointer dateComparison(const Operand& left, Comparison how, const Operand& right,
                               DateDisplay date) {
        const std::optional<double> value = dateValue(right.text, date);
        if (!value) {
            mistake(inQuotes(right.text) + " is no date or time " +
                        inQuotes(variables[left.column].name) +
                        " can hold (write dates as 2026-05-01, times as 13:45:00)" +
                        atColumn(right.at) + ".",
                    right.at);
        }
        return std::make_shared<NumberAgainstValue>(reader(left), how, *value);
    }

    // With no variable on either side the answer is the same for each row, so it is worked out
    // here. Two numbers or two texts are accepted; a date is refused even against another date, as
    // there is no format to convert it by.
    TestPointer constantComparison(const Operand& left, Comparison how, const Operand& right,
                                   std::size_t at) {
        if (left.sort == Operand::Sort::number && right.sort == Operand::Sort::number) {
            return std::make_shared<Constant>(compare(left.number, how, right.number));
        }
        if (left.sort == Operand::Sort::text && right.sort == Operand::Sort::text) {
            return std::make_shared<Constant>(compare(left.text, how, right.text));
        }
        mistake("Cannot compare " + left.typed + " with " + right.typed + atColumn(at) + ".", at);
    }

    std::vector<ConditionToken> tokens;
    std::size_t position = 0;
    // Held by reference, so the table's variables must outlive the parser and keep their order:
    // the column numbers are indexes into this list.
    const std::vector<Variable>& variables;
    std::size_t highestColumn = 0;
    // A set, so that "age > 18 and age < 65" lists its column once and the result comes out
    // ascending without a sort.
    std::set<std::size_t> columnsRead;
    std::size_t depth = 0;
};

} // namespace

TestPointer parseCondition(std::string_view text, const std::vector<Variable>& variables,
                           std::size_t& columnLimit, std::vector<std::size_t>& columns) {
    Parser parser(text, variables);
    return parser.parse(columnLimit, columns);
}

} // namespace lumetra::condition
