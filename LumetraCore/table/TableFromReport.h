#pragma once

#include "LumetraCore/helper/ReaderReport.h"
#include "LumetraCore/spool/RowSpool.h"
#include "LumetraCore/table/DataTable.h"

#include <memory>
#include <string>

namespace lumetra {

// The table the helper reported, its rows in spool. Trusts nothing in the report: throws
// OrvoError unless it is complete and consistent with itself and with the spool's size. With a
// condition the rows were chosen by, the report tells each row's number in the file.
std::shared_ptr<const DataTable>
tableFromReport(std::string source, ReaderReport report, RowSpool spool,
                std::optional<FileIdentity> sourceFile = {}, std::string encoding = {},
                LabelCatalog catalog = {}, std::string conditionAtRead = {});

} // namespace lumetra
