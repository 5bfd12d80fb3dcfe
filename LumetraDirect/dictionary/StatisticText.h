#pragma once

#include "LumetraCore/model/Summary.h"

#include <QLocale>
#include <QString>
#include <array>
#include <optional>

namespace lumetra::app {

// "N", "Mean", "SD", "Min", "Median", "Max".
const std::array<QString, 6>& statisticLabels();

// The text of statistic `position` (0 … 5): "…" while the summary is computed, N as plain digits,
// the others in the locale with 0–3 fraction digits and grouping, "—" when absent.
QString statisticText(const std::optional<Summary>& summary, int position, const QLocale& locale);

// A number with at most three fraction digits and none that are trailing zeros.
QString localNumber(double value, const QLocale& locale);

} // namespace lumetra::app
