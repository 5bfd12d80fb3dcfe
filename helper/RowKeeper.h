#pragma once

#include "LumetraCore/condition/RowCondition.h"
#include "LumetraCore/helper/ConditionRequest.h"
#include "LumetraCore/model/CellView.h"
#include "LumetraCore/model/Variable.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace lumetra::helper {

// Tests each parsed row against the application's condition, so that a question about a few
// rows of a long file spools those rows only. The condition is read against the application's
// variables, not the parser's: its meaning (a label's codes, a date's day, a missing value) is
// the application's own, and the application tests every row it is sent again.
class RowKeeper {
public:
    // Throws ConditionError for a condition that does not read against its variables.
    explicit RowKeeper(ConditionRequest request);

    // Once the file's variables are known (the columns read): throws OrvoError naming the file
    // when they are not those the condition was read against, a file changed since.
    void checkVariables(const std::vector<Variable>& variables,
                        const std::string& sourceName) const;

    // How many of a row's first cells the test reads.
    std::size_t cellsRead() const { return condition->columnsRead(); }
    bool keeps(const std::vector<CellView>& cells) const { return condition->matches(cells); }

    // The rows kept, by their numbers in the file.
    void noteKept(std::int64_t fileRow) { kept.push_back(static_cast<std::uint64_t>(fileRow)); }
    std::vector<std::uint64_t> takeKeptRows() { return std::move(kept); }

private:
    std::size_t columnCount;
    // Every column read, those the condition names as the application sent them: the condition
    // points into it.
    std::unique_ptr<const std::vector<Variable>> variables;
    std::unique_ptr<const RowCondition> condition;
    std::vector<std::uint64_t> kept;
};

} // namespace lumetra::helper
