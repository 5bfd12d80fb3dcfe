#pragma once

#include "LumetraCore/table/DataTable.h"

#include <QString>

class QWidget;

namespace lumetra::app {

// What a file says of itself beyond its variables: its documents or notes, its attributes, its
// multiple-response sets and what of its dictionary could not be read; empty when it says none
// of these.
QString documentsText(const DataTable& table);

// Opens a window of its own with documentsText, its text selectable and copyable.
void showDocuments(QWidget* parent, const DataTable& table);

} // namespace lumetra::app
