#pragma once

#include "LumetraCore/CellView.h"

#include <string>
#include <string_view>
#include <vector>

namespace lumetra {

// Decodes one spool record in exactly the layout our own writer produces
//   [{"number":{"_0":2.5}},{"text":{"_0":"A"}},{"missing":{"_0":"."}}]
// several times faster than a general JSON walk. The views point into the record, or into
// scratch for texts that had escapes (scratch is reserved up front and must outlive the views).
//
// Returns false, with cells in no particular state, for anything else; the caller then decodes
// the record with the general decoder, which either copes or reports the error properly.
bool decodeSpoolRecord(std::string_view record, std::vector<CellView>& cells, std::string& scratch);

} // namespace lumetra
