#include "LumetraDirect/dictionary/DetailTexts.h"

#include <QCoreApplication>

namespace lumetra::app {

QStringList valueLabelTexts(const Variable& variable, std::size_t limit) {
    // ValueLabels is ordered by the bytes of its UTF-8 keys, which is code-point order.
    QStringList texts;
    texts.reserve(static_cast<qsizetype>(std::min(limit, variable.labels.size())));
    for (const auto& [value, label] : variable.labels) {
        if (static_cast<std::size_t>(texts.size()) == limit) {
            break;
        }
        texts.push_back(QString::fromStdString(value) + " = " + QString::fromStdString(label));
    }
    return texts;
}

QStringList missingRangeTexts(const Variable& variable) {
    QStringList texts;
    for (const MissingRange& range : variable.ranges) {
        const QString bounds = range.lo == range.hi
                                   ? QString::fromStdString(range.lo.displayText())
                                   : QString::fromStdString(range.lo.displayText()) + "\u2026" +
                                         QString::fromStdString(range.hi.displayText());
        texts.push_back(QCoreApplication::translate("Lumetra", "Missing: ") + bounds);
    }
    return texts;
}

} // namespace lumetra::app
