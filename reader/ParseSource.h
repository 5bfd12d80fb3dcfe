#pragma once

#include "LumetraCore/model/TableDictionary.h"
#include "LumetraCore/open/ReaderProtocol.h"
#include "LumetraCore/spool/RowSpool.h"

#include <functional>
#include <string>

namespace lumetra::reader {

// Parses one file with ReadStat, from a descriptor that is already open (the sandboxed reader
// opens nothing by name): the rows go into spool, the dictionary is returned. Variables come
// without their value labels, which are in the dictionary's sets. sourceName only names the
// file in sentences. Throws the failures of reading a file (OrvoError, SystemError).
TableDictionary parseSource(int inputDescriptor, SourceFormat format, const std::string& sourceName,
                            RowSpool& spool, const std::function<void(double fraction)>& progress);

} // namespace lumetra::reader
