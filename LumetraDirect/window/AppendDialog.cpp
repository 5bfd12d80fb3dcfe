/*
 * Builds the dialog that shows how chosen files would be stacked, and keeps that plan current as
 * the user edits. Each change to the file order, the source variable or the numbers-to-texts
 * choice ends in replan(), which asks planFor() for a fresh plan and sets the texts and the
 * enabled buttons from it. The paths and their sources are two parallel lists, reordered together.
 * Results leave through two signals, one for opening and one for writing; stacking itself happens
 * elsewhere.
 */
#include "LumetraDirect/window/AppendDialog.h"

#include "LumetraCore/append/AppendPlanText.h"
#include "LumetraDirect/widgets/Colors.h"
#include "LumetraDirect/widgets/ShownText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

namespace lumetra::app {

namespace {

// The formats in the order a user of statistical files looks for them: the packages' first.
constexpr TableFormat formatsOffered[] = {
    TableFormat::sav, TableFormat::zsav, TableFormat::dta,  TableFormat::xpt, TableFormat::parquet,
    TableFormat::csv, TableFormat::tsv,  TableFormat::json, TableFormat::xlsx};

} // namespace

// `sources` must not be null and must match `files` index by index. The list is copied, so
// reordering here leaves the caller's shared one as it was.
AppendDialog::AppendDialog(std::vector<std::filesystem::path> files,
                           std::shared_ptr<const std::vector<AppendSource>> sources,
                           QWidget* parent)
    : QDialog(parent), chosenFiles(std::move(files)), sources(*sources) {
    setWindowTitle(tr("Append Files"));
    auto* layout = new QVBoxLayout(this);
    heading = new QLabel(this);
    heading->setTextFormat(Qt::PlainText);
    heading->setWordWrap(true);
    layout->addWidget(heading);

    // The order matters: rows are stacked in it, and the first file gives each variable's
    // dictionary.
    auto* orderRow = new QHBoxLayout;
    fileOrder = new QListWidget(this);
    fileOrder->setMaximumHeight(fontMetrics().height() * 6);
    auto* moves = new QVBoxLayout;
    moveUp = new QPushButton(tr("Move &Up"), this);
    moveDown = new QPushButton(tr("Move &Down"), this);
    moves->addWidget(moveUp);
    moves->addWidget(moveDown);
    moves->addStretch(1);
    orderRow->addWidget(fileOrder, 1);
    orderRow->addLayout(moves);
    layout->addLayout(orderRow);

    planText = new QPlainTextEdit(this);
    planText->setReadOnly(true);
    planText->setLineWrapMode(QPlainTextEdit::NoWrap);
    planText->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    planText->setTabChangesFocus(true);
    layout->addWidget(planText, 1);

    refusal = new QLabel(this);
    refusal->setTextFormat(Qt::PlainText);
    refusal->setWordWrap(true);
    // Only the text colour is changed, on a copy of the label's own palette.
    QPalette mistake = refusal->palette();
    mistake.setColor(QPalette::WindowText, mistakeColor(palette()));
    refusal->setPalette(mistake);
    layout->addWidget(refusal);

    auto* sourceRow = new QHBoxLayout;
    addSource = new QCheckBox(tr("Add a variable telling each row\u2019s &file:"), this);
    sourceName = new QLineEdit(QStringLiteral("source"), this);
    // Starts disabled to match the unchecked box, whose toggled signal fires only on a change.
    sourceName->setEnabled(false);
    sourceName->setMaxLength(64);
    sourceRow->addWidget(addSource);
    sourceRow->addWidget(sourceName, 1);
    layout->addLayout(sourceRow);
    textWins = new QCheckBox(
        tr("Make the &numbers texts where a name holds numbers in one file and texts in another"),
        this);
    layout->addWidget(textWins);

    auto* buttons = new QDialogButtonBox(this);
    openResult = buttons->addButton(tr("&Open Result"), QDialogButtonBox::AcceptRole);
    format = new QComboBox(this);
    for (TableFormat offered : formatsOffered) {
        // The enum value travels as the item's data, so chosenFormat() doesn't depend on the
        // list's order or on the text shown.
        format->addItem(QString::fromUtf8(displayName(offered).data(),
                                          static_cast<qsizetype>(displayName(offered).size())),
                        static_cast<int>(offered));
    }
    auto* writeRow = new QHBoxLayout;
    // Kept out of the button box, so that clicking it doesn't accept the dialog.
    writeResult = new QPushButton(tr("&Write To File\u2026"), this);
    writeRow->addWidget(new QLabel(tr("As:"), this));
    writeRow->addWidget(format);
    writeRow->addWidget(writeResult);
    writeRow->addStretch(1);
    writeRow->addWidget(buttons);
    buttons->addButton(QDialogButtonBox::Cancel);
    layout->addLayout(writeRow);
    openResult->setDefault(true);

    connect(moveUp, &QPushButton::clicked, this, [this] { moveFile(fileOrder->currentRow(), -1); });
    connect(moveDown, &QPushButton::clicked, this,
            [this] { moveFile(fileOrder->currentRow(), +1); });
    // Row -1 means no current row and disables both buttons. With three files, row 2 disables Move
    // Down, as 2 + 1 is not below 3.
    connect(fileOrder, &QListWidget::currentRowChanged, this, [this](int row) {
        moveUp->setEnabled(row > 0);
        moveDown->setEnabled(row >= 0 && row + 1 < fileOrder->count());
    });
    // The field is enabled before it is given the focus, which a disabled widget can't take.
    // Selecting its text lets typing replace the suggested name.
    connect(addSource, &QCheckBox::toggled, this, [this](bool on) {
        sourceName->setEnabled(on);
        if (on) {
            sourceName->setFocus();
            sourceName->selectAll();
        }
        replan();
    });
    connect(sourceName, &QLineEdit::textChanged, this, [this] { replan(); });
    connect(textWins, &QCheckBox::toggled, this, [this] { replan(); });
    // The signal goes out before the dialog is accepted, so directly connected receivers read the
    // order and options while it is still open.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        emit openRequested();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Emits without accepting: the dialog stays open unless the receiver closes it.
    connect(writeResult, &QPushButton::clicked, this,
            [this] { emit writeRequested(chosenFormat()); });
    // Through the dialog in the order it reads: the files, the plan, the choices, the buttons.
    setTabOrder(fileOrder, moveUp);
    setTabOrder(moveUp, moveDown);
    setTabOrder(moveDown, planText);
    setTabOrder(planText, addSource);
    setTabOrder(addSource, sourceName);
    setTabOrder(sourceName, textWins);
    setTabOrder(textWins, format);
    setTabOrder(format, writeResult);
    setTabOrder(writeResult, openResult);
    // Runs after the connections, so that selecting row 0 sets the move buttons. Selecting a row
    // doesn't plan, hence the explicit replan().
    showFiles();
    fileOrder->setCurrentRow(0);
    replan();
    // As large as is comfortable, never larger than the screen (a scale factor of 2 doubles it).
    QSize wanted(760, 600);
    // Each side is bounded separately: 1000 by 600 available gives a limit of 900 by 540, so the
    // dialog becomes 760 by 540. Without a parent the wanted size stands.
    if (const QScreen* screen = parent ? parent->screen() : nullptr) {
        wanted = wanted.boundedTo(screen->availableGeometry().size() * 9 / 10);
    }
    resize(wanted);
}

// Clearing the list loses the current row, so callers select one afterwards. Only the number
// passes through arg(); a percent sign in a file's name is left alone.
void AppendDialog::showFiles() {
    fileOrder->clear();
    for (std::size_t i = 0; i < sources.size(); ++i) {
        fileOrder->addItem(QStringLiteral("%1. ").arg(i + 1) + shownText(sources[i].name));
    }
}

// A move past either end does nothing. The row is tested on its own because -1, no selection, with
// step +1 would give the valid target 0.
void AppendDialog::moveFile(int row, int step) {
    const int target = row + step;
    if (row < 0 || target < 0 || target >= static_cast<int>(sources.size())) {
        return;
    }
    // Both lists are swapped alike, or a path would be paired with another file's dictionary.
    std::swap(sources[static_cast<std::size_t>(row)], sources[static_cast<std::size_t>(target)]);
    std::swap(chosenFiles[static_cast<std::size_t>(row)],
              chosenFiles[static_cast<std::size_t>(target)]);
    showFiles();
    // The selection follows the moved file, so repeated clicks carry it further, and the move
    // buttons are updated for its new place.
    fileOrder->setCurrentRow(target);
    replan();
}

// Computes the plan anew from the present order and the widgets' state, changing nothing. A blank
// source name is passed on as it is; replan() is what blocks the buttons for it.
AppendPlan AppendDialog::planFor(std::optional<TableFormat> target) const {
    AppendOptions options;
    options.textWins = textWins->isChecked();
    if (addSource->isChecked()) {
        options.sourceVariable = sourceName->text().trimmed().toStdString();
    }
    // The window shows the stacked table as it shows an SPSS file's.
    options = optionsForTarget(options, target ? statisticalFormatOf(*target)
                                               : std::optional(StatisticalFormat::sav));
    return planAppend(sources, options);
}

TableFormat AppendDialog::chosenFormat() const {
    return static_cast<TableFormat>(format->currentData().toInt());
}

QString AppendDialog::planShown() const {
    return planText->toPlainText();
}

// Plans for the window, not for the format selected, so changing the format doesn't need a new
// run. Callers wanting a format's plan ask planFor() with it.
void AppendDialog::replan() {
    const AppendPlan plan = planFor(std::nullopt);
    heading->setText(plan.agrees()
                         ? tr("The files\u2019 dictionaries agree: their rows are stacked in this "
                              "order, their variables matched by name.")
                         : tr("The files\u2019 dictionaries differ; each finding says what is "
                              "done about it. The rows are stacked in this order."));
    // The plan shows the files' names printable already: a newline in one breaks no line.
    planText->setPlainText(QString::fromStdString(appendPlanText(plan, true)));
    const std::string refused = plan.refusal();
    const bool nameMissing = addSource->isChecked() && sourceName->text().trimmed().isEmpty();
    bool clash = false; // a number and a text under one name, refused
    bool mixed = false; // the same, or made texts
    for (const AppendFinding& finding : plan.findings) {
        clash = clash || finding.kind == AppendFindingKind::numbersAndTexts;
        // `mixed` includes every clash. A finding of numbers already made texts sets `mixed`
        // alone, so the hint below is left out while the checkbox stays available.
        mixed = mixed || clash || finding.kind == AppendFindingKind::numbersAsTexts;
    }
    QString said = shownText(refused);
    if (clash) {
        said += u' ' + tr("Making the numbers texts (below) stacks them.");
    }
    // A missing name is reported ahead of the plan's own refusal, which appears once a name is
    // given.
    refusal->setText(nameMissing ? tr("Name the variable that tells each row\u2019s file.") : said);
    refusal->setVisible(!refusal->text().isEmpty());
    const bool allowed = refused.empty() && !nameMissing;
    // Making numbers texts is a choice only where a name holds both.
    textWins->setEnabled(mixed || textWins->isChecked());
    openResult->setEnabled(allowed);
    writeResult->setEnabled(allowed);
}

} // namespace lumetra::app
