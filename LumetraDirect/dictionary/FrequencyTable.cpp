/*
 * Shows a variable's frequencies as a line of text above a table with one row per value and a row
 * of totals. Each call of display() empties the table and then takes one of three ways: still
 * counting, too many values, or the full table. The first two explain themselves in the line and
 * hide the table. Weighted counts replace the row counts in the same column, whose header is
 * renamed to match.
 */
#include "LumetraDirect/dictionary/FrequencyTable.h"

#include "LumetraCore/model/StatisticRounding.h"
#include "LumetraDirect/dictionary/StatisticText.h"
#include "LumetraDirect/widgets/Colors.h"
#include "LumetraDirect/widgets/CountText.h"
#include "LumetraDirect/widgets/SecondaryLabel.h"
#include "LumetraDirect/widgets/ShownText.h"
#include "LumetraDirect/widgets/Typography.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QTableWidget>
#include <QVBoxLayout>

namespace lumetra::app {

namespace {

QString translated(const char* text) {
    return QCoreApplication::translate("Lumetra", text);
}

// A percentage that does not apply leaves its cell blank rather than showing zero.
QString percentText(const std::optional<double>& percent, const QLocale& locale) {
    return percent ? locale.toString(roundedPercent(*percent), 'f', 1) : QString();
}

constexpr int valueColumnWidth = 160;

// The caller hands the cell to the table with setItem(), which then owns it.
QTableWidgetItem* item(const QString& text, bool number) {
    auto* cell = new QTableWidgetItem(text);
    cell->setTextAlignment((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    return cell;
}

} // namespace

FrequencyTable::FrequencyTable(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    note = new SecondaryLabel({}, this);
    note->setFont(scaledFont(font(), captionScale));
    layout->addWidget(note);
    table = new QTableWidget(this);
    table->setColumnCount(6);
    table->setHorizontalHeaderLabels({translated("Value"), translated("Label"), translated("Count"),
                                      translated("Percent"), translated("Valid %"),
                                      translated("Cumulative %")});
    table->verticalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(22);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::ContiguousSelection);
    table->setShowGrid(false);
    table->setTabKeyNavigation(false); // Tab leaves the table, as it leaves every pane
    table->setWordWrap(false);
    // The label takes what room there is; the numbers keep narrow columns beside it.
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // The call before this one sets the mode of every column, so the exception for the label has
    // to follow it.
    table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    table->setColumnWidth(0, valueColumnWidth);
    for (int column = 2; column < 6; ++column) {
        table->setColumnWidth(column, column == 5 ? 110 : 90);
    }
    table->setMinimumHeight(66); // a header and two rows; the splitter above gives it more
    // Hidden (while counting, or for too many values) it keeps its room: the grid above keeps its
    // height from one variable to the next.
    QSizePolicy keepRoom = table->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    table->setSizePolicy(keepRoom);
    layout->addWidget(table, 1);
}

void FrequencyTable::display(const Variable& variable,
                             const std::optional<Frequencies>& frequencies,
                             Presentation presentation) {
    // Dropping the rows first deletes the previous variable's cells, so none remain on the ways
    // that return early.
    table->setRowCount(0);
    if (!frequencies) {
        note->setText(translated("Frequencies: counting\u2026"));
        table->hide();
        return;
    }
    if (frequencies->tooManyValues) {
        // The limit is written from Frequencies::maxValues, so the sentence follows the constant.
        QString sentence =
            translated("Frequencies: more than %1 distinct values, too many for a table.")
                .arg(QLocale().toString(static_cast<qlonglong>(Frequencies::maxValues)));
        if (frequencies->weightedTotal && frequencies->rowsWithoutWeight > 0) {
            sentence +=
                " " +
                translated("Weighted: %1 with no usable weight left out.")
                    .arg(rowCountText(static_cast<qlonglong>(frequencies->rowsWithoutWeight)));
        }
        note->setText(sentence);
        table->hide();
        return;
    }
    // Weighted, the counts are the weights' sums, and the rows left out are said.
    const bool weighted = frequencies->weightedTotal.has_value();
    QString heading = translated("Frequencies");
    if (weighted) {
        // The heading gives the number of rows counted, while the sum of their weights stands in
        // the totals row.
        heading = translated("Frequencies, weighted: %1 counted")
                      .arg(rowCountText(static_cast<qlonglong>(frequencies->total)));
        if (frequencies->rowsWithoutWeight > 0) {
            heading += translated(", %1 with no usable weight left out")
                           .arg(QLocale().toString(
                               static_cast<qlonglong>(frequencies->rowsWithoutWeight)));
        }
    }
    note->setText(heading);
    table->horizontalHeaderItem(2)->setText(weighted ? translated("Weighted")
                                                     : translated("Count"));
    table->show();
    // Without labels the values take the room the label column would.
    const bool labelled = !variable.labels.empty();
    // True only when the column's state differs from what the variable needs. From one labelled
    // variable to the next nothing is touched, so a width the user has dragged stays.
    if (labelled != !table->isColumnHidden(1)) {
        table->setColumnHidden(1, !labelled);
        // With the label column hidden no other column stretches, so the value column has to fill
        // the width.
        table->horizontalHeader()->setSectionResizeMode(0, labelled ? QHeaderView::Interactive
                                                                    : QHeaderView::Stretch);
        if (labelled) {
            // Stretching has changed the width of the value column, so its starting width is given
            // back.
            table->setColumnWidth(0, valueColumnWidth);
        }
    }
    const QLocale locale;
    // Dates as dates when asked; labels have their own column.
    const ColumnPresenter values(variable,
                                 {.valueLabels = false, .isoDates = presentation.isoDates});
    const QColor orange = missingColor(palette());
    // One row more than there are values, for the totals: three values give rows 0 to 2 and the
    // totals in row 3.
    table->setRowCount(static_cast<int>(frequencies->rows.size()) + 1);
    int row = 0;
    for (const FrequencyRow& line : frequencies->rows) {
        // The view returned below may point into this string, which therefore has to live until
        // the cell texts are made.
        std::string scratch;
        const std::string_view value = values.shownText(CellView::of(line.value), scratch);
        // In the order of the column headers, since the loop below uses the index as the column.
        // An unweighted line shows its plain row count.
        const QString items[] = {shownText(value),
                                 shownText(line.label),
                                 line.weightedCount
                                     ? localNumber(*line.weightedCount, locale)
                                     : locale.toString(static_cast<qlonglong>(line.count)),
                                 percentText(line.percent, locale),
                                 percentText(line.validPercent, locale),
                                 percentText(line.cumulativePercent, locale)};
        for (int column = 0; column < 6; ++column) {
            // Labels are aligned left and counts and percentages right; the values themselves go
            // right only for a numeric variable.
            QTableWidgetItem* cell =
                item(items[column], column != 1 && (column != 0 || variable.isNumeric()));
            // The whole row takes the missing colour, its count and percentages included.
            if (line.status != FrequencyRow::Status::valid) {
                cell->setForeground(orange);
            }
            table->setItem(row, column, cell);
        }
        ++row;
    }
    QFont bold = font();
    bold.setWeight(QFont::DemiBold);
    // row now stands just past the last value, which is where the totals go. 100.0 appears only
    // when at least one row was counted; the valid and cumulative columns have no total.
    const QString totals[] = {translated("Total"),
                              QString(),
                              weighted
                                  ? localNumber(*frequencies->weightedTotal, locale)
                                  : locale.toString(static_cast<qlonglong>(frequencies->total)),
                              frequencies->total > 0 ? locale.toString(100.0, 'f', 1) : QString(),
                              QString(),
                              QString()};
    for (int column = 0; column < 6; ++column) {
        QTableWidgetItem* cell = item(totals[column], column >= 2);
        cell->setFont(bold);
        table->setItem(row, column, cell);
    }
}

QWidget& FrequencyTable::view() {
    return *table;
}

QString FrequencyTable::noteShown() const {
    return note->text();
}

int FrequencyTable::rowsShown() const {
    // Asks whether the table itself was hidden, whatever the state of the windows around it, so
    // the answer holds before the widget is on screen. The totals row is included: three values
    // give 4.
    return table->isVisibleTo(this) ? table->rowCount() : 0;
}

QString FrequencyTable::cellShown(int row, int column) const {
    // item() gives null for a row or column out of range, which reads as an empty text here.
    const QTableWidgetItem* cell = table->item(row, column);
    return cell ? cell->text() : QString();
}

} // namespace lumetra::app
