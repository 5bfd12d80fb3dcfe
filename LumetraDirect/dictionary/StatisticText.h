#pragma once

#include "LumetraCore/model/DateText.h"
#include "LumetraCore/model/Summary.h"

#include <QLocale>
#include <QString>
#include <array>
#include <optional>

namespace lumetra::app {

// "N", "Mean", "SD", "Min", "Median", "Max".
const std::array<QString, 6>& statisticLabels();

// The text of statistic `position` (0 … 5): "…" while the summary is computed, N grouped as the
// locale groups, the others as localNumber gives them, "—" when absent. With a date reading
// (dates shown, the variable's format a date or time), Mean, Min, Median and Max read as the grid
// shows dates and SD as a duration ("412.5 days").
QString statisticText(const std::optional<Summary>& summary, int position, const QLocale& locale,
                      DateDisplay dates = {});

// A number rounded as statisticRounding says, without trailing fraction zeros, grouped as the
// locale groups; in scientific form ("1.5e+300", "1.2e-07") where grouped digits no longer read.
QString localNumber(double value, const QLocale& locale);

// A spread of values of that date reading as a duration: "412.5 days", "3.2 hours", "14 months".
QString durationText(double spread, DateDisplay dates, const QLocale& locale);

} // namespace lumetra::app
