#pragma once

#include <QLocale>
#include <QString>

namespace lumetra::app {

// "1 row", "1,500 rows": a count of rows with its noun in the number it takes, in the locale's
// digits. (Qt's %n plurals need a translation loaded to say "row" for one.)
QString rowCountText(qlonglong count, const QLocale& locale = {});

} // namespace lumetra::app
