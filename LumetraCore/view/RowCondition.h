#pragma once

#include "LumetraCore/model/CellView.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lumetra {

class DataTable;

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
// Made once against one table (its variables resolved, labels looked up), then tested against
// each row's cells from any number of threads.
class RowCondition {
public:
    // Throws ConditionError, a sentence with the column of the mistake.
    RowCondition(std::string_view text, const DataTable& table);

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
