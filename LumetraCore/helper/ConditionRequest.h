#pragma once

#include "LumetraCore/model/Variable.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lumetra {

// The condition a reader keeps rows by (HelperOptions::condition), as the application hands it
// over on helperProtocol::conditionSlot. The variables are the application's own, read from the
// file's dictionary with their value labels (a Stata file keeps its labels after its rows, where
// the reader could not wait for them), so that the reader's test is exactly the application's.
struct ConditionRequest {
    std::string text;
    // How many columns are read, and the variables the condition names at their places among
    // them, ascending.
    std::size_t columnCount = 0;
    std::vector<std::pair<std::size_t, Variable>> variables;
};

std::string encodeConditionRequest(const ConditionRequest& request);
// Throws ReportError for bytes out of shape.
ConditionRequest decodeConditionRequest(std::string_view bytes);

} // namespace lumetra
