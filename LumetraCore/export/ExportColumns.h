#pragma once

#include "LumetraCore/export/TargetOptions.h"
#include "LumetraCore/model/CellPresentation.h"
#include "LumetraCore/model/HelperOptions.h"
#include "LumetraCore/spool/RowScanner.h"
#include "LumetraCore/table/DataTable.h"
#include "LumetraCore/view/View.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lumetra {

// What an export writes beyond the exact table, when asked. The defaults write it exactly.
struct ExportOptions {
    // What a view shows: its variables in its order, their cells as it shows them (value labels
    // and dates as a person reads them), its rows weighted by its weight; none for the table
    // exactly.
    std::optional<View> view = {};
    // The view's rows, in its order (filtered, sorted); null for every row in the file's order.
    std::shared_ptr<const std::vector<std::int64_t>> rows = {};
    // How the sandboxed helper that writes SPSS, Stata and SAS transport files runs; tests put a
    // misbehaving one in.
    HelperOptions helper = {};
    // The format's own options (a SAS transport file's version, member name and long texts; a
    // Parquet file's compression and columns of missing codes); the defaults where none given.
    TargetOptions target = {};
    // Stata and SAS transport files: the user-missing codes (-9) as tagged missing values
    // (.a), their labels with them, instead of plain values.
    bool tagUserMissing = false;

    friend bool operator==(const ExportOptions&, const ExportOptions&) = default;
};

// The columns an export writes, resolved against one table.
class ExportColumns {
public:
    // Every variable, exactly.
    explicit ExportColumns(const DataTable& table);
    // What the options' view shows. Throws OrvoError for a weight that is no number variable.
    ExportColumns(const DataTable& table, const ExportOptions& options);

    const DataTable& table() const { return source; }
    // The chosen variables' dictionary entries, in the order written.
    const std::vector<Variable>& variables() const {
        return chosenOnes ? chosen : source.variables();
    }
    const std::vector<std::size_t>& indices() const { return columns; }
    Presentation presentation() const { return shown; }
    // The rows written, in order; null for every row in the file's order.
    const std::vector<std::int64_t>* rowOrder() const { return order.get(); }
    std::int64_t rowCount() const;
    // Whether the rows are the table's own, every cell as stored and in place.
    bool isWholeTable() const { return whole; }
    // The variable the rows written are weighted by (an index of the table's), if any.
    std::optional<std::size_t> weight() const { return weightColumn; }
    // Whether that is another weight than the table's own.
    bool weightChosen() const { return weightColumn != source.fileWeight(); }

private:
    const DataTable& source;
    // Copies of the dictionary entries only when a view chose variables.
    std::vector<Variable> chosen;
    bool chosenOnes = false;
    std::vector<std::size_t> columns;
    Presentation shown;
    bool whole = true;
    std::shared_ptr<const std::vector<std::int64_t>> order;
    std::optional<std::size_t> weightColumn;
};

// Reads the rows of an export in order: the scanner's own cells for the whole table, or else
// the chosen cells as shown.
class ExportRowReader {
public:
    explicit ExportRowReader(const ExportColumns& columns);

    // The next row's cells, valid until the next call; nullptr after the last row.
    const std::vector<CellView>* next();
    // How many rows next() has given.
    std::int64_t rowsRead() const { return scanner.rowsRead(); }
    // The index in the file of the row next() gave last.
    std::int64_t lastIndex() const { return scanner.lastIndex(); }

private:
    const ExportColumns& columns;
    RowScanner scanner;
    std::vector<ColumnPresenter> presenters;
    std::vector<std::string> scratch; // one per column, for the texts made for this row
    std::vector<CellView> shaped;
};

} // namespace lumetra
