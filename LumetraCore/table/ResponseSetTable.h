#pragma once

#include "LumetraCore/model/ResponseSet.h"
#include "LumetraCore/table/DataTable.h"

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace lumetra {

// One answer of a multiple-response set: a category set's value, or a dichotomy set's variable.
struct ResponseCount {
    std::string answer; // the value's text, or the variable's name
    std::string label;  // the value's label, or the variable's label (or counted value's label)
    double count = 0;   // of rows (their weights, weighted) that give the answer
    double percentOfResponses = 0;
    double percentOfCases = 0;

    friend bool operator==(const ResponseCount&, const ResponseCount&) = default;
};

// A set's table as SPSS's MULT RESPONSE gives it: each answer's count, its share of all the
// answers given and of the rows that gave at least one (the cases). A row counts once for each
// answer it gives, however many of the set's variables give it.
struct ResponseSetTable {
    std::vector<ResponseCount> answers; // a category set's in value order, a dichotomy set's in
                                        // its variables' order
    double responses = 0;
    double cases = 0; // the rows that gave an answer, weighted: the sum of their weights
    std::int64_t answeringRows = 0; // those rows, counted
    std::int64_t rowsWithoutWeight = 0;
    bool weighted = false;

    friend bool operator==(const ResponseSetTable&, const ResponseSetTable&) = default;
};

// The table of one of the table's sets over every row or the view's `rows`, each row weighted
// by variable `weight` if given. Throws OperationCancelled once `stop` is requested.
ResponseSetTable responseSetTable(const DataTable& table, const ResponseSet& set,
                                  std::stop_token stop = {},
                                  const std::vector<std::int64_t>* rows = nullptr,
                                  std::optional<std::size_t> weight = std::nullopt);

// The set of this name ("$brands"), if the table has one.
const ResponseSet* responseSetNamed(const DataTable& table, std::string_view name);

} // namespace lumetra
