/*
 * Formats a row count for display: exactly 1 takes the singular pattern, and everything else, 0
 * included, takes the plural.
 */
#include "LumetraDirect/widgets/CountText.h"

#include <QCoreApplication>

namespace lumetra::app {

QString rowCountText(qlonglong count, const QLocale& locale) {
    return (count == 1 ? QCoreApplication::translate("Lumetra", "%1 row")
                       : QCoreApplication::translate("Lumetra", "%1 rows"))
        .arg(locale.toString(count));
}

} // namespace lumetra::app
