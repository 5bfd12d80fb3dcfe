#pragma once

#include "LumetraCore/model/CellView.h"
#include "LumetraCore/model/Variable.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lumetra {

// A typed condition on a table's rows, in a small language both SPSS and Stata users read:
//   age >= 60 and region == "North"      income > 5000 | !missing(bonus)
//   interview_date >= date("2026-05-01") inrange(age, 18, 65)   inlist(wave, 1, 3, 5)
//   contains(comment, "late")            startswith(name, "Mc")  sysmis(x)
// Comparisons are = == != ~= <> < <= > >= (and SPSS's eq ne lt le gt ge); and, or, not are also
// & | ! ~. A quoted text compared with a labelled variable matches its value label; with a
// date variable, an ISO date or time. A missing value (system-missing, a missing code or one of
// the variable's user-missing values) never satisfies a comparison, as in SPSS and SQL:
// `x > 5` leaves missing values out, and `missing(x)` selects them.
//
// Made once against one table's variables (names resolved, labels looked up; they must outlive
// it), then tested against each row's cells from any number of threads: in the application over
// a table's rows, in the reader over the rows of a file as they are parsed.
class RowCondition {
public:
    // Throws ConditionError, a sentence with the column of the mistake.
    RowCondition(std::string_view text, const std::vector<Variable>& variables);
    RowCondition(std::string_view text, std::vector<Variable>&& variables) = delete;

    // Whether a row satisfies it; cells holds at least columnsRead() of the row's cells.
    bool matches(const std::vector<CellView>& cells) const;
    // One past the last column it reads: a scan need decode no further.
    std::size_t columnsRead() const { return columnLimit; }
    // The columns it reads, ascending.
    const std::vector<std::size_t>& columns() const { return readColumns; }
    const std::string& text() const { return typed; }

    struct Test;

private:
    std::string typed;
    std::shared_ptr<const Test> root;
    std::size_t columnLimit = 0;
    std::vector<std::size_t> readColumns;
};

} // namespace lumetra
