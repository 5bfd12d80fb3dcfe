#pragma once

#include "LumetraCore/model/Cell.h"
#include "LumetraCore/model/CellView.h"
#include "OrvoKit/ByteBuffer.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace lumetra {

// Excel's limit on the text of one cell, in UTF-16 code units.
inline constexpr std::size_t maxCellTextUnits = 32767;

// A cell text made safe for an inline string: "_x" escape look-alikes protected as "_x005F_",
// "&", "<" and ">" as entities, control characters (but tab and line feed) and U+FFFE/U+FFFF as
// "_xHHHH_". Throws OrvoError "An Excel cell would exceed 32,767 characters. Choose JSON for this
// table." for a text of more than 32,767 UTF-16 code units.
std::string escapeCellText(std::string_view text);
void appendEscapedCellText(orvo::ByteBuffer& out, std::string_view text);

// Whether a number is written as a numeric cell: it must survive "%.15g" exactly and not be
// negative zero (nor NaN or infinite, which no spreadsheet holds as a number). displayText is
// the number's shortest text, from which the test is read off without formatting again.
bool isWorkbookNumber(double value, std::string_view displayText);

// One cell element: <c><v>…</v></c> or an inline string.
void appendWorksheetCell(orvo::ByteBuffer& out, const CellView& cell);
void appendInlineStringCell(orvo::ByteBuffer& out, std::string_view text);

} // namespace lumetra
