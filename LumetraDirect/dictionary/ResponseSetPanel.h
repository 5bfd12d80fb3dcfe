#pragma once

#include "LumetraCore/table/ResponseSetTable.h"

#include <QString>

class QWidget;

namespace lumetra::app {

// Opens a window of its own with a multiple-response set's table: each answer's count, its
// percent of the responses and of the cases, and the totals; `rows` says which rows were counted
// (the view may change while the window stays open).
void showResponseSet(QWidget* parent, const ResponseSet& set, const ResponseSetTable& counts,
                     const QString& rows);

} // namespace lumetra::app
