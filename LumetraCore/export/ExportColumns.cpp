#include "LumetraCore/export/ExportColumns.h"

#include "OrvoKit/OrvoError.h"
#include "OrvoKit/SystemError.h"

#include <algorithm>
#include <unordered_map>

namespace lumetra {

ExportColumns::ExportColumns(const DataTable& table)
    : source(table), weightColumn(table.fileWeight()) {
    for (std::size_t i = 0; i < table.variables().size(); ++i) {
        columns.push_back(i);
    }
}

ExportColumns::ExportColumns(const DataTable& table, const ExportOptions& options)
    : ExportColumns(table) {
    shown = options.presentation;
    order = options.rows;
    if (options.weight) {
        const std::optional<std::size_t> variable = options.weight->variable;
        if (variable &&
            (*variable >= table.variables().size() || !table.variables()[*variable].isNumeric())) {
            throw orvo::OrvoError("The rows can be weighted by a number variable only.");
        }
        weightColumn = variable;
    }
    if (!options.variables.empty()) {
        std::unordered_map<std::string_view, std::size_t> byName;
        for (std::size_t i = 0; i < table.variables().size(); ++i) {
            byName.emplace(table.variables()[i].name, i);
        }
        chosenByName = true;
        columns.clear();
        for (const std::string& name : options.variables) {
            auto found = byName.find(name);
            if (found == byName.end()) {
                throw orvo::OrvoError("There is no variable \u201C" + name + "\u201D in " +
                                          orvo::quotedFileName(table.source()) + ".",
                                      table.source());
            }
            if (std::find(columns.begin(), columns.end(), found->second) != columns.end()) {
                throw orvo::OrvoError("The variable \u201C" + name + "\u201D is chosen twice.");
            }
            columns.push_back(found->second);
            chosen.push_back(table.variables()[found->second]);
        }
    }
    bool changesCells = false;
    for (const std::size_t column : columns) {
        changesCells =
            changesCells || ColumnPresenter(table.variables()[column], shown).changesCells();
    }
    whole = !changesCells && columns.size() == table.variables().size() &&
            std::is_sorted(columns.begin(), columns.end());
}

std::int64_t ExportColumns::rowCount() const {
    return order ? std::ssize(*order) : source.rowCount();
}

ExportRowReader::ExportRowReader(const ExportColumns& columns)
    : columns(columns), scanner(columns.rowOrder() != nullptr
                                    ? RowScanner(columns.table().spool(), *columns.rowOrder())
                                    : RowScanner(columns.table().spool())) {
    if (!columns.isWholeTable()) {
        for (const std::size_t column : columns.indices()) {
            presenters.emplace_back(columns.table().variables()[column], columns.presentation());
        }
        scratch.resize(presenters.size());
        shaped.resize(presenters.size());
    }
}

const std::vector<CellView>* ExportRowReader::next() {
    const std::vector<CellView>* cells = scanner.next();
    if (cells == nullptr || columns.isWholeTable()) {
        return cells;
    }
    const std::vector<std::size_t>& indices = columns.indices();
    for (std::size_t i = 0; i < indices.size(); ++i) {
        shaped[i] = presenters[i].present(cells->at(indices[i]), scratch[i]);
    }
    return &shaped;
}

} // namespace lumetra
