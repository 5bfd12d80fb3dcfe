/*
 * Turns a typed choice of rows into a list of row positions. The sort text is split at its commas
 * into keys resolved against the table's variables, and a mistake in it is reported by its
 * character column. The condition is parsed next to it, then rows are filtered, and the filter's
 * result is what gets sorted. Null stands for every row in the file's order, so callers must read
 * it as everything, not as nothing.
 */
#include "LumetraCore/view/RowChoice.h"

#include "LumetraCore/condition/ConditionError.h"
#include "LumetraCore/condition/NameSuggestion.h"
#include "LumetraCore/condition/RowCondition.h"
#include "LumetraCore/model/FailureSentence.h"
#include "LumetraCore/table/DataTable.h"
#include "LumetraCore/view/RowFilter.h"
#include "OrvoKit/OrvoError.h"

#include <algorithm>

namespace lumetra {

namespace {

// Cuts spaces only, not tabs. The offset moves with the front cut alone, so it keeps pointing at
// the first byte that is left.
std::string_view trimmed(std::string_view text, std::size_t& offset) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
        ++offset;
    }
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    return text;
}

// Counts characters rather than bytes by skipping UTF-8 continuation bytes (10xxxxxx): in "é,x"
// the x is at byte 3 but in column 3.
std::size_t columnOf(std::string_view text, std::size_t byte) {
    std::size_t column = 1;
    for (std::size_t i = 0; i < byte && i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            ++column;
        }
    }
    return column;
}

} // namespace

std::vector<SortKey> sortKeysOf(std::string_view sort, const DataTable& table) {
    std::vector<SortKey> keys;
    if (sort.empty()) {
        return keys;
    }
    std::size_t start = 0;
    const auto& variables = table.variables();
    // The bound includes the size so that an empty piece after a trailing comma is still read and
    // refused: "age," leaves start at 4, equal to the size. After the last piece comma is the
    // size, so start passes it and the loop ends.
    while (start <= sort.size()) {
        const std::size_t comma = std::min(sort.find(',', start), sort.size());
        std::size_t offset = start;
        std::string_view name = trimmed(sort.substr(start, comma - start), offset);
        SortKey key;
        if (!name.empty() && (name.front() == '-' || name.front() == '+')) {
            key.descending = name.front() == '-';
            name.remove_prefix(1);
            // In "age,-income" the second piece starts at byte 4; stepping over the sign makes the
            // offset 5, so a mistake is reported at column 6, on the name itself.
            ++offset;
        }
        const std::size_t column = columnOf(sort, offset);
        if (name.empty()) {
            throw ConditionError("Expected a variable name at column " + std::to_string(column) +
                                     " of the sort.",
                                 column);
        }
        const auto found = std::find_if(variables.begin(), variables.end(),
                                        [&](const Variable& v) { return v.name == name; });
        if (found == variables.end()) {
            std::vector<std::string_view> names;
            for (const Variable& variable : variables) {
                names.push_back(variable.name);
            }
            const auto suggestion = nearestName(name, names);
            throw ConditionError(
                "Unknown variable \u201C" + std::string(name) + "\u201D at column " +
                    std::to_string(column) + " of the sort" +
                    (suggestion ? " (did you mean \u201C" + std::string(*suggestion) + "\u201D?)"
                                : "."),
                column);
        }
        key.column = static_cast<std::size_t>(found - variables.begin());
        keys.push_back(key);
        start = comma + 1;
    }
    return keys;
}

std::shared_ptr<const std::vector<std::int64_t>>
chooseRows(const DataTable& table, const RowChoice& choice, Presentation presentation,
           std::stop_token stop, const ProgressObserver& progress) {
    if (choice.choosesAll()) {
        return nullptr;
    }
    // Both are read before any row is, so a mistake costs no time.
    std::optional<RowCondition> condition;
    if (!choice.condition.empty()) {
        condition.emplace(choice.condition, table.variables());
    }
    const std::vector<SortKey> keys = sortKeysOf(choice.sort, table);
    std::optional<std::vector<std::int64_t>> rows;
    // The texts are compared before the rows are tested because equality with a non-empty text
    // proves that the condition was parsed. With the tests swapped, a choice of a sort alone would
    // dereference an empty optional.
    if (!table.conditionAtRead().empty()) {
        // The reader chose these rows by this condition: it must have sent no other, or it is
        // not to be believed. Then every row is chosen, and needs no list.
        if (table.conditionAtRead() != choice.condition ||
            !everyRowSatisfies(table, *condition, stop)) {
            throw orvo::OrvoError(damagedFileSentence(table.source()), table.source());
        }
    } else if (condition) {
        rows = filterRows(table, *condition, stop, progress);
    }
    if (!keys.empty()) {
        // Without a filter rows is still nullopt here, which sortRows takes as every row.
        rows = sortRows(table, rows, keys, presentation, stop, progress);
    }
    // A condition that no row meets gives a list of no rows, not null.
    if (!rows) {
        return nullptr;
    }
    return std::make_shared<const std::vector<std::int64_t>>(std::move(*rows));
}

} // namespace lumetra
