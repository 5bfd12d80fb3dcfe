#pragma once

#include "LumetraCore/table/ResponseSetTable.h"

class QWidget;

namespace lumetra::app {

// Opens a window of its own with a multiple-response set's table: each answer's count, its
// percent of the responses and of the cases, and the totals.
void showResponseSet(QWidget* parent, const ResponseSet& set, const ResponseSetTable& counts);

} // namespace lumetra::app
