/*
 * Turns a response set and its finished counts into a window with a note, a table and a Close
 * button. The set's kind chooses the note's first sentence and the heading of the first column,
 * while weighting chooses the note's second part and the heading of the count column. All figures
 * become text while the window is built, so `set` and `counts` need not outlive the call.
 */
#include "LumetraDirect/dictionary/ResponseSetPanel.h"

#include "LumetraCore/model/StatisticRounding.h"
#include "LumetraDirect/dictionary/StatisticText.h"
#include "LumetraDirect/widgets/CountText.h"
#include "LumetraDirect/widgets/SecondaryLabel.h"
#include "LumetraDirect/widgets/ShownText.h"
#include "LumetraDirect/widgets/TitleRoom.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLocale>
#include <QTableWidget>
#include <QVBoxLayout>

namespace lumetra::app {

namespace {

QString translated(const char* text) {
    return QCoreApplication::translate("Lumetra", text);
}

// Numbers align right so that their digits line up. The item has no owner until setItem hands it
// to a table.
QTableWidgetItem* item(const QString& text, bool number) {
    auto* cell = new QTableWidgetItem(text);
    cell->setTextAlignment((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    return cell;
}

} // namespace

void showResponseSet(QWidget* parent, const ResponseSet& set, const ResponseSetTable& counts,
                     const QString& rows) {
    auto* dialog = new QDialog(parent);
    // The window is shown without blocking and nobody keeps the pointer, so closing it has to free
    // it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(shownText(set.name) +
                           (set.label.empty() ? QString() : " \u2014 " + shownText(set.label)));
    leaveRoomForTitle(*dialog);
    auto* layout = new QVBoxLayout(dialog);
    const QLocale locale;
    QString about = set.kind == ResponseSet::Kind::categories
                        ? translated("Categories: each row counts once for each value it gives.")
                        : translated("Dichotomies: a row answers where a variable holds %1.")
                              .arg(shownText(set.countedValue));
    const QString answering = locale.toString(static_cast<qlonglong>(counts.answeringRows));
    if (counts.weighted) {
        // Both texts go into one arg call, so a percent sign and digit in the first could not be
        // taken for the second's place.
        about += " " + translated("Weighted: %1 with an answer, weighing %2.")
                           .arg(rowCountText(static_cast<qlonglong>(counts.answeringRows), locale),
                                localNumber(counts.cases, locale));
        if (counts.rowsWithoutWeight > 0) {
            about += " " + translated("%1 with no usable weight left out.")
                               .arg(rowCountText(static_cast<qlonglong>(counts.rowsWithoutWeight),
                                                 locale));
        }
    } else {
        about += " " + translated("Rows with an answer: %1.").arg(answering);
    }
    if (!rows.isEmpty()) {
        about += " " + rows;
    }
    auto* note = new SecondaryLabel(about, dialog);
    note->setWordWrap(true);
    layout->addWidget(note);

    // One row more than there are answers, for the totals: 4 answers give 5 rows, and the loop
    // below leaves the last one free.
    auto* table = new QTableWidget(static_cast<int>(counts.answers.size()) + 1, 5, dialog);
    table->setHorizontalHeaderLabels(
        {set.kind == ResponseSet::Kind::categories ? translated("Value") : translated("Variable"),
         translated("Label"), counts.weighted ? translated("Weighted") : translated("Count"),
         translated("% of responses"), translated("% of cases")});
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::ContiguousSelection);
    table->setShowGrid(false);
    table->setWordWrap(false);
    table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    // The headings carry the percent sign, so the cells hold the bare number with one fraction
    // digit.
    auto percent = [&](double value) {
        return locale.toString(roundedPercent(value), 'f', 1);
    };
    int row = 0;
    for (const ResponseCount& answer : counts.answers) {
        table->setItem(row, 0, item(shownText(answer.answer), false));
        table->setItem(row, 1, item(shownText(answer.label), false));
        table->setItem(row, 2, item(localNumber(answer.count, locale), true));
        table->setItem(row, 3, item(percent(answer.percentOfResponses), true));
        table->setItem(row, 4, item(percent(answer.percentOfCases), true));
        ++row;
    }
    QFont bold = table->font();
    bold.setWeight(QFont::DemiBold);
    // Without responses or cases the percents stay blank, which also keeps the division from
    // having a zero below it. The percent of cases can pass 100, as one case may give several
    // answers: 150 responses from 100 cases make 150.
    const QString totals[] = {translated("Total"), QString(), localNumber(counts.responses, locale),
                              counts.responses > 0 ? percent(100) : QString(),
                              counts.cases > 0 ? percent(100 * counts.responses / counts.cases)
                                               : QString()};
    for (int column = 0; column < 5; ++column) {
        QTableWidgetItem* cell = item(totals[column], column >= 2);
        cell->setFont(bold);
        table->setItem(row, column, cell);
    }
    layout->addWidget(table, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
    // The Close button has the reject role, so its click arrives as rejected; close() then
    // triggers the deletion set above.
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::close);
    layout->addWidget(buttons);
    dialog->resize(620, 360);
    dialog->show();
    // The table takes the focus so that the arrow keys work at once.
    table->setFocus();
}

} // namespace lumetra::app
