#pragma once

#include "LumetraCore/table/DataTable.h"

#include <string>

namespace lumetra::cli {

// The index of the variable of this name. Throws OrvoError naming the file when there is none.
std::size_t columnNamed(const DataTable& table, const std::string& name);

} // namespace lumetra::cli
