#pragma once

#include "LumetraCore/model/CellPresentation.h"
#include "LumetraDirect/grid/GridModel.h"

#include <QModelIndexList>
#include <QString>

namespace lumetra::app {

// The selected cells of the page as spreadsheets paste them: tab-separated, the variable names
// as the first line, one line per selected row, the "Row" column left out. A selection that is
// not a rectangle spans the rows and columns it touches, its gaps empty. A field holding a tab, a
// line break or a double quote is put in double quotes, inner quotes doubled. "" when nothing
// but the "Row" column is selected.
QString selectionText(const GridModel& model, const QModelIndexList& selected,
                      Presentation presentation);

} // namespace lumetra::app
