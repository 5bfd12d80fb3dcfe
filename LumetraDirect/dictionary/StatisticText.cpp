#include "LumetraDirect/dictionary/StatisticText.h"

#include <QCoreApplication>
#include <cmath>

namespace lumetra::app {

const std::array<QString, 6>& statisticLabels() {
    static const std::array<QString, 6> labels = {QCoreApplication::translate("Lumetra", "N"),
                                                  QCoreApplication::translate("Lumetra", "Mean"),
                                                  QCoreApplication::translate("Lumetra", "SD"),
                                                  QCoreApplication::translate("Lumetra", "Min"),
                                                  QCoreApplication::translate("Lumetra", "Median"),
                                                  QCoreApplication::translate("Lumetra", "Max")};
    return labels;
}

QString localNumber(double value, const QLocale& locale) {
    if (!std::isfinite(value)) {
        return QString::number(value);
    }
    QString text = locale.toString(value, 'f', 3);
    const QString decimal = locale.decimalPoint();
    const int point = text.lastIndexOf(decimal);
    if (point >= 0) {
        const QString zero = locale.zeroDigit();
        while (text.endsWith(zero) && text.size() > point + decimal.size()) {
            text.chop(zero.size());
        }
        if (text.size() == point + decimal.size()) {
            text.chop(decimal.size());
        }
    }
    return text;
}

QString statisticText(const std::optional<Summary>& summary, int position, const QLocale& locale) {
    if (!summary) {
        return QStringLiteral("\u2026");
    }
    if (position == 0) {
        return QString::number(summary->n);
    }
    const std::optional<double> values[] = {summary->mean, summary->sd, summary->min,
                                            summary->median, summary->max};
    const auto& value = values[position - 1];
    return value ? localNumber(*value, locale) : QStringLiteral("\u2014");
}

} // namespace lumetra::app
