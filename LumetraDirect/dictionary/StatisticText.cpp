/*
 * Turns summary figures into the text shown for them, in the reader's locale. statisticText
 * decides by position: N is a count, SD of a date variable goes to durationText, its other figures
 * go to dateText, and what remains goes to localNumber. The helpers in the unnamed namespace serve
 * durationText, which picks a unit from the date kind. Nothing is kept between calls except the
 * translated captions.
 */
#include "LumetraDirect/dictionary/StatisticText.h"

#include "LumetraCore/model/StatisticRounding.h"
#include "LumetraDirect/widgets/CountText.h"

#include <QCoreApplication>
#include <cmath>

namespace lumetra::app {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("Lumetra", text);
}

// One fraction digit is enough for a spread of days or months.
QString shortNumber(double value, const QLocale& locale) {
    // The ending is built from the locale's own decimal point and zero, so 3 reads "3" and not
    // "3.0" in other scripts too, while 412.5 keeps its digit.
    QString text = locale.toString(value, 'f', 1);
    const QString ending = QString(locale.decimalPoint()) + locale.zeroDigit();
    if (text.endsWith(ending)) {
        text.chop(ending.size());
    }
    return text;
}

// Takes the largest unit that the spread fills at least once: 5400 seconds pass the 3600 step but
// not the 86400 one and read "1.5 hours".
QString secondsText(double seconds, const QLocale& locale) {
    if (seconds >= 86400) {
        return tr("%1 days").arg(shortNumber(seconds / 86400, locale));
    }
    if (seconds >= 3600) {
        return tr("%1 hours").arg(shortNumber(seconds / 3600, locale));
    }
    if (seconds >= 60) {
        return tr("%1 minutes").arg(shortNumber(seconds / 60, locale));
    }
    return tr("%1 seconds").arg(shortNumber(seconds, locale));
}

} // namespace

const std::array<QString, 6>& statisticLabels() {
    // Translated once, at the first call, so a translator has to be installed before then to have
    // an effect.
    static const std::array<QString, 6> labels = {tr("N"),   tr("Mean"),   tr("SD"),
                                                  tr("Min"), tr("Median"), tr("Max")};
    return labels;
}

QString localNumber(double value, const QLocale& locale) {
    const StatisticRounding rounding = statisticRounding(value);
    if (!std::isfinite(value) || rounding.scientific) {
        // Grouped digits no longer read as a number: the command line's scientific form.
        return QString::fromStdString(lumetra::statisticText(value));
    }
    QString text = locale.toString(value, 'f', rounding.digits);
    const QString decimal = locale.decimalPoint();
    // Zeros are cut only behind a decimal point: 12.50 becomes "12.5" and 12.00 becomes "12", but
    // the zeros of a whole 1,200 stay.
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

QString durationText(double spread, DateDisplay dates, const QLocale& locale) {
    using Kind = DateDisplay::Kind;
    switch (dates.kind) {
    case Kind::stataDay:
    case Kind::sasDate:
        return tr("%1 days").arg(shortNumber(spread, locale));
    case Kind::stataClock:
    case Kind::stataLeapClock:
        // These clocks count milliseconds: a spread of 5,400,000 is 5400 seconds, or "1.5 hours".
        return secondsText(spread / 1000, locale);
    case Kind::stataWeek:
        return tr("%1 weeks").arg(shortNumber(spread, locale));
    case Kind::stataMonth:
        return tr("%1 months").arg(shortNumber(spread, locale));
    case Kind::stataQuarter:
        return tr("%1 quarters").arg(shortNumber(spread, locale));
    case Kind::stataHalf:
        return tr("%1 half-years").arg(shortNumber(spread, locale));
    case Kind::stataYear:
        return tr("%1 years").arg(shortNumber(spread, locale));
    case Kind::none:
        return localNumber(spread, locale);
    default:
        // Every SPSS date and time counts seconds, as SAS's date-times and times do.
        return secondsText(spread, locale);
    }
}

QString statisticText(const std::optional<Summary>& summary, int position, const QLocale& locale,
                      DateDisplay dates) {
    if (!summary) {
        return QStringLiteral("\u2026");
    }
    if (position == 0) {
        // Weighted: the weights' sum, and the rows it is of beside it.
        if (summary->weightedN) {
            return tr("%1 (%2)").arg(localNumber(*summary->weightedN, locale),
                                     rowCountText(static_cast<qlonglong>(summary->n), locale));
        }
        return locale.toString(static_cast<qlonglong>(summary->n));
    }
    const std::optional<double> values[] = {summary->mean, summary->sd, summary->min,
                                            summary->median, summary->max};
    // N was handled above, so the array starts at Mean: position 1 reads index 0 and position 5
    // reads index 4. Callers must stay within 0 to 5.
    const auto& value = values[position - 1];
    if (!value) {
        return QStringLiteral("\u2014");
    }
    if (dates.isDate() && std::isfinite(*value)) {
        // SD is a distance between dates, not a date, so it reads as a duration.
        if (position == 2) {
            return durationText(*value, dates, locale);
        }
        // A value that has no date text falls through and shows as a plain number.
        if (const auto date = dateText(*value, dates)) {
            return QString::fromStdString(*date);
        }
    }
    return localNumber(*value, locale);
}

} // namespace lumetra::app
