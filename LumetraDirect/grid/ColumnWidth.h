#pragma once

#include <QString>
#include <cstdint>
#include <string_view>

namespace lumetra::app {

inline constexpr int rowColumnWidth = 46;
inline constexpr int rowColumnMinimumWidth = 38;
inline constexpr int variableColumnMinimumWidth = 58;

// A variable column's width from its title: min(max(8 × characters + 30, 88), 190), counting
// user-perceived characters (grapheme clusters), so "é" written as e + accent counts once.
int variableColumnWidth(const QString& title);
// The same for a title in UTF-8, without making a QString of a plain ASCII one.
int variableColumnWidthOfUtf8(std::string_view title);

int graphemeCount(const QString& text);

// The width an SPSS file asks for a column of this many characters (its display width): the
// grid starts with the wider of it and the title's (SPSS's default of 8 is narrower than
// any title's); 0 for none.
int fileColumnWidth(std::uint32_t characters);

} // namespace lumetra::app
