/*
 * Tabulates the answers of a multiple-response set, whose variables together hold one question's
 * answers. The set's names are resolved to columns, then a single scan adds each row's weight (1
 * when unweighted) to the answers that row gives. A dichotomy set tallies per variable, by
 * position; a category set tallies per distinct value, in an ordered map. Labels and percentages
 * are worked out after the scan, once the totals are known.
 */
#include "LumetraCore/table/ResponseSetTable.h"

#include "LumetraCore/model/OperationCancelled.h"
#include "LumetraCore/model/UnicodeText.h"
#include "LumetraCore/spool/RowScanner.h"
#include "LumetraCore/table/RowWeight.h"
#include "OrvoKit/OrvoError.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <optional>

namespace lumetra {

namespace {

// The result follows the set's order of variables, which later decides the order of a dichotomy
// set's answers and which label is found first. Names must match exactly, case included, and an
// unknown one throws before any row is read.
std::vector<std::size_t> columnsOf(const DataTable& table, const ResponseSet& set) {
    std::vector<std::size_t> columns;
    for (const std::string& name : set.variables) {
        const auto& variables = table.variables();
        const auto found = std::find_if(variables.begin(), variables.end(),
                                        [&](const Variable& v) { return v.name == name; });
        if (found == variables.end()) {
            throw orvo::OrvoError("The set \u201C" + set.name + "\u201D names \u201C" + name +
                                  "\u201D, which the table does not have.");
        }
        columns.push_back(static_cast<std::size_t>(found - variables.begin()));
    }
    return columns;
}

// A category: numbers before texts, each in its own order.
struct Category {
    bool isText = false;
    double number = 0;
    std::string text;

    // Also decides which categories are the same: two that are not less than each other share one
    // map entry, so canonically equal texts are counted together. Numbers 9 and 10 sort in that
    // order, and a text 10 comes after both as a separate category.
    bool operator<(const Category& other) const {
        if (isText != other.isText) {
            return !isText;
        }
        return isText ? compareCanonically(text, other.text) < 0 : number < other.number;
    }
};

// A dichotomy set's counted value, which the set keeps as its display text, made once into what
// a cell is compared with: the number it shows (if it is one), the text without its padding.
struct CountedValue {
    std::optional<double> number;
    // A view into the string given to the constructor, which must therefore outlive this object.
    std::string_view text;

    explicit CountedValue(const std::string& counted) {
        // For a text of spaces only, find_last_not_of gives npos, and adding 1 wraps to 0, leaving
        // an empty view. For "yes" with two trailing spaces it gives 2, so three characters are
        // kept.
        text = std::string_view(counted).substr(0, counted.find_last_not_of(' ') + 1);
        char* end = nullptr;
        const double parsed = std::strtod(counted.c_str(), &end);
        // The whole text must parse, and the number must display as that same text. 1a fails the
        // first test; 0x10 parses as 16, but counts as a number only if 16 is displayed that way.
        if (!counted.empty() && end == counted.c_str() + counted.size() &&
            Cell::number(parsed).displayText() == counted) {
            number = parsed;
        }
    }

    bool heldBy(const CellView& cell) const {
        // Cells are compared by kind: a number only with the parsed number, a text only with the
        // trimmed text. A missing code never holds the counted value.
        if (cell.kind == Cell::Case::number) {
            return number && cell.number() == *number;
        }
        if (cell.kind == Cell::Case::text) {
            std::string_view value = cell.text;
            return value.substr(0, value.find_last_not_of(' ') + 1) == text;
        }
        return false;
    }
};

} // namespace

const ResponseSet* responseSetNamed(const DataTable& table, std::string_view name) {
    for (const ResponseSet& set : table.responseSets()) {
        // Equal sizes are required first, since std::equal reads as many characters of name as
        // set.name has. Letter case is ignored byte by byte, and the cast keeps negative char
        // values out of tolower, where they are undefined.
        if (set.name.size() == name.size() &&
            std::equal(set.name.begin(), set.name.end(), name.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) ==
                       std::tolower(static_cast<unsigned char>(b));
            })) {
            return &set;
        }
    }
    return nullptr;
}

ResponseSetTable responseSetTable(const DataTable& table, const ResponseSet& set,
                                  std::stop_token stop, const std::vector<std::int64_t>* chosen,
                                  std::optional<std::size_t> weight) {
    const std::vector<std::size_t> columns = columnsOf(table, set);
    const std::vector<Variable>& variables = table.variables();
    std::size_t lastColumn = *std::max_element(columns.begin(), columns.end());
    // The weight variable may lie to the right of the set's own columns; its cell must be read
    // too, or cells.at would throw.
    if (weight) {
        lastColumn = std::max(lastColumn, *weight);
    }
    std::vector<std::int64_t> ascending;
    if (chosen != nullptr && !std::is_sorted(chosen->begin(), chosen->end())) {
        ascending = *chosen;
        std::sort(ascending.begin(), ascending.end());
        chosen = &ascending;
    }
    RowScanner scanner = chosen != nullptr ? RowScanner(table.spool(), *chosen, lastColumn + 1)
                                           : RowScanner(table.spool(), 0, lastColumn + 1);
    const std::int64_t count = chosen != nullptr ? std::ssize(*chosen) : table.rowCount();

    ResponseSetTable result;
    result.weighted = weight.has_value();
    const bool dichotomies = set.kind == ResponseSet::Kind::dichotomies;
    const CountedValue counted(set.countedValue);
    // Parallel to columns, so a variable nobody chose still appears with a count of 0. The map
    // below holds just the categories that occur.
    std::vector<double> answered(columns.size());
    std::map<Category, double> categories;
    std::vector<Category> given; // a row's categories, each once
    for (std::int64_t index = 0; index < count; ++index) {
        if (index % 512 == 0 && stop.stop_requested()) {
            throw OperationCancelled();
        }
        const std::vector<CellView>& cells = *scanner.next();
        double rowWeight = 1;
        if (weight) {
            const auto usable = usableWeight(cells.at(*weight), variables[*weight]);
            if (!usable) {
                // The row leaves before it can touch a count, the cases or the responses. The
                // scanner has already moved on, so index and row stay in step.
                ++result.rowsWithoutWeight;
                continue;
            }
            rowWeight = *usable;
        }
        bool any = false;
        given.clear();
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const CellView& cell = cells.at(columns[i]);
            if (dichotomies) {
                // Each variable is an answer of its own here, so nothing needs to be checked for
                // repeats within the row.
                if (counted.heldBy(cell)) {
                    answered[i] += rowWeight;
                    any = true;
                }
                continue;
            }
            // A category set's missing values, user-missing ones and empty texts are no answer.
            if (cell.kind == Cell::Case::missing ||
                variables[columns[i]].isMissing(cell.toCell())) {
                continue;
            }
            Category category;
            if (cell.kind == Cell::Case::number) {
                category.number = cell.number();
            } else {
                category.isText = true;
                category.text = std::string(cell.text);
                if (category.text.find_first_not_of(' ') == std::string::npos) {
                    continue;
                }
            }
            // Uses the same equality as the map. A row of weight 2 holding 3, 3 and 5 adds 2 to
            // category 3 and 2 to category 5: 4 responses but only 2 cases.
            if (std::find_if(given.begin(), given.end(), [&](const Category& other) {
                    return !(category < other) && !(other < category);
                }) == given.end()) {
                given.push_back(std::move(category));
            }
        }
        // Empty for a dichotomy set, whose answers were added in the loop above.
        for (const Category& category : given) {
            categories[category] += rowWeight;
            any = true;
        }
        if (any) {
            result.cases += rowWeight;
            ++result.answeringRows;
        }
    }

    auto labelOf = [&](const Variable& variable, const std::string& value) {
        auto label = variable.labels.find(value);
        return label == variable.labels.end() ? std::string() : label->second;
    };
    if (dichotomies) {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const Variable& variable = variables[columns[i]];
            std::string label = set.answerLabels == ResponseSet::AnswerLabels::countedValueLabels
                                    ? labelOf(variable, set.countedValue)
                                    : variable.label;
            result.answers.push_back({variable.name, std::move(label), answered[i], 0, 0});
        }
    } else {
        for (const auto& [category, total] : categories) {
            const std::string text =
                category.isText ? category.text : Cell::number(category.number).displayText();
            std::string label;
            // The variables may label the same value differently or not at all; the first
            // non-empty label in the set's order is taken.
            for (const std::size_t column : columns) {
                if (label = labelOf(variables[column], text); !label.empty()) {
                    break;
                }
            }
            // The two percentages stay 0 until all the counts have been summed below.
            result.answers.push_back({text, std::move(label), total, 0, 0});
        }
    }
    for (const ResponseCount& answer : result.answers) {
        result.responses += answer.count;
    }
    // Needs a second pass because each share depends on the full sum. If one row answers A and B
    // and another only A, there are 3 responses and 2 cases: A has 66.7% of responses and 100% of
    // cases, B 33.3% and 50%. Shares of cases can thus add up to more than 100. With no answers at
    // all the shares are 0 rather than NaN.
    for (ResponseCount& answer : result.answers) {
        answer.percentOfResponses =
            result.responses > 0 ? 100 * answer.count / result.responses : 0;
        answer.percentOfCases = result.cases > 0 ? 100 * answer.count / result.cases : 0;
    }
    return result;
}

} // namespace lumetra
