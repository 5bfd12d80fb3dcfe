/*
 * Puts details of a variable's dictionary entry into short texts for display: value labels, format
 * and layout, attributes and response sets, and missing ranges. Each function gathers its parts in
 * a list and leaves out what is unset, so a variable without such details gives an empty list or
 * text. Whatever comes from the file goes through shownText first.
 */
#include "LumetraDirect/dictionary/DetailTexts.h"

#include "LumetraCore/model/ValueLabelOrder.h"
#include "LumetraDirect/widgets/ShownText.h"

#include <QCoreApplication>
#include <algorithm>

namespace lumetra::app {

QStringList valueLabelTexts(const Variable& variable, std::size_t limit) {
    // Numeric codes by value (2 before 10), as describe lists them.
    QStringList texts;
    for (const auto& [value, label] : firstOrderedValueLabels(variable.labels, limit)) {
        texts.push_back(shownText(value) + " = " + shownText(label));
    }
    return texts;
}

QString formatAndLayoutText(const Variable& variable) {
    QStringList parts = {shownText(variable.format)};
    const VariableLayout& layout = variable.layout;
    if (layout.measure != Measure::unknown) {
        parts.push_back(QString::fromUtf8(measureName(layout.measure)));
    }
    // A width of 0 counts as not set, like an unknown measure or alignment.
    if (layout.width > 0) {
        parts.push_back(QCoreApplication::translate("Lumetra", "%1 wide").arg(layout.width));
    }
    if (layout.alignment != Alignment::unknown) {
        parts.push_back(QString::fromUtf8(alignmentName(layout.alignment)));
    }
    // The format may be empty, and would then leave a separator with nothing before it. With only
    // a width of 8 the text is "8 wide".
    parts.removeAll(QString());
    return parts.join(" \u00B7 ");
}

QString attributesAndSetsText(const Variable& variable, const std::vector<ResponseSet>& sets) {
    QStringList parts;
    // Sets hold their members by name, so each is searched for this variable's; one in several
    // sets gets a part for each, ahead of its attributes.
    for (const ResponseSet& set : sets) {
        if (std::find(set.variables.begin(), set.variables.end(), variable.name) !=
            set.variables.end()) {
            parts.push_back(
                QCoreApplication::translate("Lumetra", "in %1").arg(shownText(set.name)));
        }
    }
    for (const Attribute& attribute : variable.attributes) {
        if (!attribute.isInternal()) {
            QStringList values;
            for (const std::string& value : attribute.values) {
                values.push_back(shownText(value));
            }
            parts.push_back(shownText(attribute.name) + " = " + values.join(", "));
        }
    }
    return parts.join(" \u00B7 ");
}

QStringList missingRangeTexts(const Variable& variable) {
    QStringList texts;
    for (const MissingRange& range : variable.ranges) {
        // A range whose ends are equal is a single value and shown once; ends of 97 and 99 are
        // joined by an ellipsis, as 97…99.
        const QString bounds = range.lo == range.hi ? shownText(range.lo.displayText())
                                                    : shownText(range.lo.displayText()) + "\u2026" +
                                                          shownText(range.hi.displayText());
        texts.push_back(QCoreApplication::translate("Lumetra", "Missing: ") + bounds);
    }
    return texts;
}

} // namespace lumetra::app
