/*
 * Shows one variable in a block whose widgets are built once and refilled by each display() call.
 * The table, column and distribution of the last call are kept, because the chart's menu and the
 * window of value labels need them later, when the user clicks. Requests to filter or to open a
 * response set leave as signals; the block does not carry them out itself. The height of the chart
 * is set from outside through fitChartTo().
 */
#include "LumetraDirect/dictionary/VariableDetail.h"

#include "LumetraCore/model/NumberText.h"
#include "LumetraDirect/dictionary/DetailTexts.h"
#include "LumetraDirect/dictionary/StatisticText.h"
#include "LumetraDirect/dictionary/ValueLabelListModel.h"
#include "LumetraDirect/widgets/Colors.h"
#include "LumetraDirect/widgets/SecondaryLabel.h"
#include "LumetraDirect/widgets/ShownText.h"
#include "LumetraDirect/widgets/TitleRoom.h"
#include "LumetraDirect/widgets/Typography.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace lumetra::app {

namespace {

QLabel* secondaryLabel(QWidget* parent) {
    return new SecondaryLabel({}, parent);
}

// Hidden parts keep their room, so the grid above does not change height from one variable to
// the next.
void keepRoomWhenHidden(QWidget* widget) {
    // sizePolicy() returns a copy, so the changed policy has to be set again.
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
}

} // namespace

VariableDetail::VariableDetail(QWidget* parent) : QWidget(parent) {
    // The words and figures to read on the left; the chart to see on the right, from the top of
    // the block, so that it shows whole even when the block is short.
    auto* columns = new QHBoxLayout(this);
    columns->setContentsMargins(16, 16, 16, 16);
    columns->setSpacing(24);
    auto* layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // The texts get three parts of the width and the chart, added last, two.
    columns->addLayout(layout, 3);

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
    // The attributes and sets give way first when the row is narrow (the whole text is in the
    // tool tip); the format and layout keep their room.
    extras = secondaryLabel(this);
    extras->setFont(scaledFont(font(), captionScale));
    extras->setTextFormat(Qt::PlainText);
    // Ignored drops the text's own width from the layout's reckoning, so a long list of attributes
    // cannot widen the block.
    extras->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    format->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    header->addWidget(name);
    header->addWidget(label, 1);
    header->addWidget(extras, 1);
    // The set's table is a click (or Tab and Space) away from any of its variables.
    setButton = new QToolButton(this);
    setButton->setAutoRaise(true);
    setButton->setFont(scaledFont(font(), captionScale));
    // Hidden until display() finds a set that holds the variable.
    setButton->hide();
    // The set's name is read from the button at the time of the click, so this one connection
    // serves whichever variable is shown; display() keeps the property up to date.
    connect(setButton, &QToolButton::clicked, this,
            [this] { emit responseSetRequested(setButton->property("set").toString()); });
    header->addWidget(setButton);
    header->addWidget(format);
    layout->addLayout(header);

    // One label for the first value labels and the ranges; the rest are a click away. Laying out
    // every label of a set of 165,000 would hold the window for seconds.
    auto* labelsLine = new QHBoxLayout;
    labelsArea = new QScrollArea(this);
    labelsArea->setFrameShape(QFrame::NoFrame);
    labelsArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    labelsArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The label keeps its own width and the area scrolls over it. This is why display() has to
    // call adjustSize() after each new text.
    labelsArea->setWidgetResizable(false);
    labels = new QLabel;
    // Rich text lets the missing ranges have their own colour, but it also means that every text
    // put in must be escaped first.
    labels->setTextFormat(Qt::RichText);
    labels->setFont(scaledFont(font(), captionScale));
    labelsArea->setWidget(labels);
    // The height is fixed for a single line, as there is no vertical scroll bar to reach a second
    // one.
    labelsArea->setFixedHeight(labels->fontMetrics().height() + 18);
    keepRoomWhenHidden(labelsArea);
    labelsArea->setFocusPolicy(Qt::NoFocus); // scrolled by the mouse; the list is for the keyboard
    moreLabels = new QToolButton(this);
    moreLabels->setAutoRaise(true);
    moreLabels->setFont(scaledFont(font(), captionScale));
    moreLabels->setToolTip(QCoreApplication::translate("Lumetra", "Show every value label"));
    connect(moreLabels, &QToolButton::clicked, this, &VariableDetail::showAllValueLabels);
    // Said rather than left blank: the line keeps its room either way.
    noLabels = new SecondaryLabel(
        QCoreApplication::translate("Lumetra", "No value labels or missing values"), this);
    noLabels->setFont(scaledFont(font(), captionScale));
    noLabels->hide();
    labelsLine->addWidget(noLabels, 1);
    labelsLine->addWidget(labelsArea, 1);
    labelsLine->addWidget(moreLabels);
    labelSource = secondaryLabel(this);
    labelSource->setFont(scaledFont(font(), captionScale));
    labelSource->setTextFormat(Qt::PlainText);
    labelSource->hide();
    labelsLine->addWidget(labelSource);
    layout->addLayout(labelsLine);

    divider = horizontalDivider(this);
    keepRoomWhenHidden(divider);
    layout->addWidget(divider);

    statistics = new QWidget(this);
    auto* row = new QHBoxLayout(statistics);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(18);
    // Captions and values share the index that statisticText() takes as its position, so the order
    // of statisticLabels() must match the order there.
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
    keepRoomWhenHidden(statistics);
    layout->addWidget(statistics);
    frequencies = new FrequencyTable(this);
    // The frequency table takes the height that the lines above leave over.
    layout->addWidget(frequencies, 1);
    distributionChart = new DistributionChart(this);
    // The chart does not stretch in height by itself; fitChartTo() gives it one.
    distributionChart->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    columns->addWidget(distributionChart, 2, Qt::AlignTop);
    connect(distributionChart, &DistributionChart::barActivated, this,
            [this](std::size_t index, const QPoint& where) {
                // The condition is worked out before the menu opens and kept in a local, so the
                // filter that is sent is the one offered, even if display() runs while the menu is
                // up. Bars without a condition get no menu.
                const std::optional<QString> condition = conditionForBar(index);
                if (!condition) {
                    return;
                }
                QMenu menu(this);
                QAction* filter =
                    menu.addAction(QCoreApplication::translate("Lumetra", "Filter to this value"));
                filter->setToolTip(*condition);
                // exec() waits until the menu closes and returns null when nothing was chosen, so
                // dismissing it sends no request.
                if (menu.exec(where) == filter) {
                    emit filterRequested(*condition);
                }
            });
}

// Writes the filter condition for a bar, or nullopt where the bar does not stand for one value
// that can be compared. That covers charts that are not of categories, an index past the bars, and
// the last bar when it gathers the other values: with 6 bars and otherValues above 0, index 5
// gives none. The bounds are checked before the bar is read.
std::optional<QString> VariableDetail::conditionForBar(std::size_t index) const {
    if (!shownTable || !shownDistribution ||
        shownDistribution->shape != Distribution::Shape::categories ||
        index >= shownDistribution->bars.size() ||
        (shownDistribution->otherValues > 0 && index + 1 == shownDistribution->bars.size())) {
        return std::nullopt;
    }
    const DistributionBar& bar = shownDistribution->bars[index];
    const QString variable = QString::fromStdString(shownTable->variables().at(shownColumn).name);
    // A number is written bare, as in age == 42; text goes in quotes further down.
    if (auto number = bar.value.numberValue()) {
        return variable + " == " + QString::fromStdString(numberText(*number));
    }
    // A missing code is neither a number nor a text to compare with, so it gets no condition.
    if (bar.value.isMissingCode()) {
        return std::nullopt;
    }
    QString text = QString::fromStdString(bar.value.displayText());
    text.replace("\"", "\"\""); // a doubled quote is one
    return variable + " == \"" + text + "\"";
}

// Refills the whole block for one column. An absent summary, frequencies or distribution is passed
// on as such, so this can be called again with the same column once they are ready. The column
// must exist in the table.
void VariableDetail::display(std::shared_ptr<const DataTable> table, std::size_t column,
                             const std::optional<Summary>& summary,
                             const std::optional<Frequencies>& frequencyCounts,
                             Presentation presentation,
                             const std::optional<Distribution>& distribution) {
    // Stored before anything else, as `variable` below refers into this table and the parameter is
    // empty after the move.
    shownTable = std::move(table);
    shownColumn = column;
    const Variable& variable = shownTable->variables().at(column);
    name->setText(shownText(variable.name));
    label->setText(shownText(variable.label));
    format->setText(formatAndLayoutText(variable));
    extras->setText(attributesAndSetsText(variable, shownTable->responseSets()));
    extras->setToolTip(extras->text());
    // Hidden first, so that a variable in no set does not keep the button of the one before. If
    // several sets hold the variable, the first one gets the button.
    setButton->hide();
    for (const ResponseSet& set : shownTable->responseSets()) {
        if (std::find(set.variables.begin(), set.variables.end(), variable.name) !=
            set.variables.end()) {
            const QString setName = shownText(set.name);
            setButton->setText(
                QCoreApplication::translate("Lumetra", "%1 table\u2026").arg(setName));
            setButton->setToolTip(
                QCoreApplication::translate("Lumetra", "Count the answers of the set %1 (%2)")
                    .arg(setName, shownText(set.label)));
            setButton->setProperty("set", setName);
            setButton->show();
            break;
        }
    }

    // At most the first labels are laid out here; the count of the others goes on the button
    // below.
    const QStringList valueTexts = valueLabelTexts(variable, inlineValueLabels);
    const QStringList missingTexts = missingRangeTexts(variable);
    const bool hasLabels = !valueTexts.isEmpty() || !missingTexts.isEmpty();
    labelsArea->setVisible(hasLabels);
    noLabels->setVisible(!hasLabels);
    if (hasLabels) {
        QStringList parts;
        for (const QString& text : valueTexts) {
            // Escaped because the label reads rich text: a "<" in a value label would otherwise
            // start a tag.
            parts.push_back(text.toHtmlEscaped());
        }
        // Looked up at each call, so the colour follows the palette in use at that time.
        const QString orange = missingColor(palette()).name();
        for (const QString& text : missingTexts) {
            parts.push_back("<span style=\"color:" + orange + "\">" + text.toHtmlEscaped() +
                            "</span>");
        }
        // "pre" keeps runs of spaces as they are in the data and prevents wrapping, so the text
        // stays on the one line that the area has room for.
        labels->setText("<span style=\"white-space:pre\">" + parts.join("&nbsp;&nbsp;&nbsp;") +
                        "</span>");
        labels->adjustSize();
    }
    // With 12 labels and 5 of them shown, 7 are left. The subtraction is unsigned, so
    // valueLabelTexts() must never give more texts than there are labels.
    const std::size_t more = variable.labels.size() - static_cast<std::size_t>(valueTexts.size());
    moreLabels->setVisible(more > 0);
    if (more > 0) {
        moreLabels->setText(QCoreApplication::translate("Lumetra", "\u2026 and %1 more")
                                .arg(QLocale().toString(static_cast<qulonglong>(more))));
    }

    const std::string& catalog = shownTable->labelCatalog().fileName;
    // The catalog belongs to the whole table, so its name is shown only for variables that have
    // labels.
    const bool labelsFromCatalog = !catalog.empty() && !variable.labels.empty();
    labelSource->setVisible(labelsFromCatalog);
    if (labelsFromCatalog) {
        labelSource->setText(
            QCoreApplication::translate("Lumetra", "from the catalog \u201C%1\u201D")
                .arg(QString::fromStdString(catalog)));
    }

    const bool numeric = variable.isNumeric();
    divider->setVisible(numeric);
    statistics->setVisible(numeric);
    if (numeric) {
        const QLocale locale;
        // An empty DateDisplay makes statisticText() write plain numbers, which is what the reader
        // gets when dates are not shown as dates.
        const DateDisplay dates = presentation.isoDates
                                      ? dateDisplayOf(variable.format, variable.formatFamily)
                                      : DateDisplay{};
        // For a variable that is not numeric the old texts stay in the hidden labels, so
        // statisticsVisible() tells whether statisticShown() is about the current one.
        for (std::size_t i = 0; i < statisticValues.size(); ++i) {
            statisticValues[i]->setText(statisticText(summary, static_cast<int>(i), locale, dates));
        }
    }
    frequencies->display(variable, frequencyCounts, presentation);
    // Kept together with what the chart is given, since barActivated reports an index into these
    // same bars.
    shownDistribution = distribution;
    distributionChart->display(distribution, QString::fromStdString(variable.name),
                               QString::fromStdString(variable.label));
}

// The chart fills the block between the margins but never goes below its minimum: with margins of
// 16 above and below, a block 300 high gives 268.
void VariableDetail::fitChartTo(int blockHeight) {
    const QMargins margins = layout()->contentsMargins();
    distributionChart->setFixedHeight(std::max(distributionChart->minimumSizeHint().height(),
                                               blockHeight - margins.top() - margins.bottom()));
}

void VariableDetail::showAllValueLabels() {
    // Before the first display() there is no table to read labels from.
    if (!shownTable) {
        return;
    }
    const Variable& variable = shownTable->variables().at(shownColumn);
    // As a child of the block, the window goes away with it at the latest.
    auto* dialog = new QDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QCoreApplication::translate("Lumetra", "Value labels of \u201C%1\u201D")
                               .arg(shownText(variable.name)));
    leaveRoomForTitle(*dialog);
    auto* layout = new QVBoxLayout(dialog);
    auto* list = new QListView(dialog);
    list->setUniformItemSizes(true); // rows are made only as they are shown
    // The model shares ownership of the table, so this window keeps its labels after display()
    // moves on to another table. setModel() does not take ownership, hence the list as the model's
    // parent.
    list->setModel(new ValueLabelListModel(shownTable, shownColumn, list));
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::close);
    layout->addWidget(buttons);
    dialog->resize(420, 480);
    dialog->show();
    list->setFocus();
}

QString VariableDetail::statisticShown(int position) const {
    return statisticValues.at(static_cast<std::size_t>(position))->text();
}

QString VariableDetail::labelsShown() const {
    // isVisibleTo() asks whether the area would show if the block did, so the answer holds before
    // the window is on screen. The check is needed because the label keeps its former text while
    // hidden. The text returned is the rich text, tags included.
    return labelsArea->isVisibleTo(this) ? labels->text() : QString();
}

bool VariableDetail::statisticsVisible() const {
    return statistics->isVisibleTo(this);
}

} // namespace lumetra::app
