#include "LumetraCore/table/DataTable.h"

#include "LumetraCore/spool/SpoolRecord.h"
#include "OrvoKit/OrvoError.h"

namespace lumetra {

DataTable::DataTable(std::string source, TableDictionary dictionary, RowSpool rows,
                     std::optional<FileIdentity> sourceFile, TextDecoding decoding)
    : dictionary(std::move(dictionary)), rows(std::move(rows)), sourceName(std::move(source)),
      sourceIdentity(sourceFile), decoding(std::move(decoding)) {
    if (this->dictionary.sets.size() != this->dictionary.variables.size()) {
        throw orvo::OrvoError("Every variable needs its value-label set name.");
    }
    for (std::size_t i = 0; i < this->dictionary.variables.size(); ++i) {
        auto set = this->dictionary.labels.find(this->dictionary.sets[i]);
        this->dictionary.variables[i].labels =
            set == this->dictionary.labels.end() ? ValueLabels{} : set->second;
    }
}

std::vector<Cell> DataTable::row(std::int64_t index) const {
    std::string record;
    return SpoolRecordDecoder().decodeCells(rows.readRecord(index, record));
}

std::vector<Cell> DataTable::row(std::int64_t index, std::size_t first, std::size_t count) const {
    std::string record;
    return SpoolRecordDecoder().decodeCells(rows.readRecord(index, record), first, count);
}

} // namespace lumetra
