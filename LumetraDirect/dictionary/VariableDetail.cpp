#include "LumetraDirect/dictionary/VariableDetail.h"

#include "LumetraDirect/dictionary/DetailTexts.h"
#include "LumetraDirect/dictionary/StatisticText.h"
#include "LumetraDirect/widgets/Colors.h"
#include "LumetraDirect/widgets/SecondaryLabel.h"
#include "LumetraDirect/widgets/Typography.h"

#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace lumetra::app {

namespace {

QLabel* secondaryLabel(QWidget* parent) {
    return new SecondaryLabel({}, parent);
}

} // namespace

VariableDetail::VariableDetail(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(8);

    auto* header = new QHBoxLayout;
    name = new QLabel(this);
    name->setFont(scaledFont(font(), headlineScale, QFont::DemiBold));
    name->setTextFormat(Qt::PlainText);
    label = secondaryLabel(this);
    label->setTextFormat(Qt::PlainText);
    format = new QLabel(this);
    QFont monospace = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    monospace.setPointSizeF(font().pointSizeF() * captionScale);
    format->setFont(monospace);
    format->setTextFormat(Qt::PlainText);
    header->addWidget(name);
    header->addWidget(label, 1);
    header->addWidget(format);
    layout->addLayout(header);

    // One label for every value label and range: a variable with hundreds of labels costs one
    // widget, not hundreds.
    labelsArea = new QScrollArea(this);
    labelsArea->setFrameShape(QFrame::NoFrame);
    labelsArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    labelsArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    labelsArea->setWidgetResizable(false);
    labels = new QLabel;
    labels->setTextFormat(Qt::RichText);
    labels->setFont(scaledFont(font(), captionScale));
    labelsArea->setWidget(labels);
    labelsArea->setFixedHeight(labels->fontMetrics().height() + 18);
    layout->addWidget(labelsArea);

    divider = horizontalDivider(this);
    layout->addWidget(divider);

    statistics = new QWidget(this);
    auto* row = new QHBoxLayout(statistics);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(18);
    for (std::size_t i = 0; i < statisticValues.size(); ++i) {
        auto* cell = new QVBoxLayout;
        cell->setSpacing(4);
        auto* caption = secondaryLabel(statistics);
        caption->setText(statisticLabels()[i]);
        caption->setFont(scaledFont(font(), captionScale));
        statisticValues[i] = new QLabel(statistics);
        statisticValues[i]->setFont(scaledFont(font(), statisticScale));
        statisticValues[i]->setTextInteractionFlags(Qt::TextSelectableByMouse);
        cell->addWidget(caption);
        cell->addWidget(statisticValues[i]);
        row->addLayout(cell, 1);
    }
    layout->addWidget(statistics);
    frequencies = new FrequencyTable(this);
    layout->addWidget(frequencies, 1);
}

void VariableDetail::display(const Variable& variable, const std::optional<Summary>& summary,
                             const std::optional<Frequencies>& frequencyCounts,
                             Presentation presentation) {
    name->setText(QString::fromStdString(variable.name));
    label->setText(QString::fromStdString(variable.label));
    format->setText(QString::fromStdString(variable.format));

    const QStringList valueTexts = valueLabelTexts(variable);
    const QStringList missingTexts = missingRangeTexts(variable);
    const bool hasLabels = !valueTexts.isEmpty() || !missingTexts.isEmpty();
    labelsArea->setVisible(hasLabels);
    if (hasLabels) {
        QStringList parts;
        for (const QString& text : valueTexts) {
            parts.push_back(text.toHtmlEscaped());
        }
        const QString orange = missingColor(palette()).name();
        for (const QString& text : missingTexts) {
            parts.push_back("<span style=\"color:" + orange + "\">" + text.toHtmlEscaped() +
                            "</span>");
        }
        labels->setText("<span style=\"white-space:pre\">" + parts.join("&nbsp;&nbsp;&nbsp;") +
                        "</span>");
        labels->adjustSize();
    }

    const bool numeric = variable.isNumeric();
    divider->setVisible(numeric);
    statistics->setVisible(numeric);
    if (numeric) {
        const QLocale locale;
        for (std::size_t i = 0; i < statisticValues.size(); ++i) {
            statisticValues[i]->setText(statisticText(summary, static_cast<int>(i), locale));
        }
    }
    frequencies->display(variable, frequencyCounts, presentation);
}

QString VariableDetail::statisticShown(int position) const {
    return statisticValues.at(static_cast<std::size_t>(position))->text();
}

QString VariableDetail::labelsShown() const {
    return labelsArea->isVisibleTo(this) ? labels->text() : QString();
}

bool VariableDetail::statisticsVisible() const {
    return statistics->isVisibleTo(this);
}

} // namespace lumetra::app
