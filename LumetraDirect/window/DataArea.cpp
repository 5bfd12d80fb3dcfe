#include "LumetraDirect/window/DataArea.h"

#include "LumetraDirect/widgets/Icons.h"
#include "LumetraDirect/widgets/SecondaryLabel.h"
#include "LumetraDirect/widgets/Typography.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace lumetra::app {

namespace {} // namespace

DataArea::DataArea(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QVBoxLayout;
    header->setContentsMargins(16, 16, 16, 16);
    header->setSpacing(4);
    title = new QLabel(this);
    title->setTextFormat(Qt::PlainText);
    title->setFont(scaledFont(title->font(), titleScale, QFont::DemiBold));
    size = new SecondaryLabel({}, this);
    header->addWidget(title);
    header->addWidget(size);
    layout->addLayout(header);
    layout->addWidget(horizontalDivider(this));

    dataGrid = new DataGrid(this);
    dataGrid->setFrameShape(QFrame::NoFrame);
    layout->addWidget(dataGrid, 3);

    auto* paging = new QHBoxLayout;
    paging->setContentsMargins(14, 6, 14, 6);
    range = new QLabel(this);
    range->setFont(scaledFont(range->font(), captionScale));
    previous = new QToolButton(this);
    previous->setIcon(themedIcon("go-previous", "previous.svg"));
    previous->setToolTip(QCoreApplication::translate("Lumetra", "Previous 200 rows"));
    previous->setAutoRaise(true);
    next = new QToolButton(this);
    next->setIcon(themedIcon("go-next", "next.svg"));
    next->setToolTip(QCoreApplication::translate("Lumetra", "Next 200 rows"));
    next->setAutoRaise(true);
    paging->addWidget(range);
    paging->addStretch(1);
    paging->addWidget(previous);
    paging->addWidget(next);
    layout->addLayout(paging);
    layout->addWidget(horizontalDivider(this));

    variableDetail = new VariableDetail(this);
    layout->addWidget(variableDetail, 2);

    connect(previous, &QToolButton::clicked, this, [this] { emit pageRequested(-1); });
    connect(next, &QToolButton::clicked, this, [this] { emit pageRequested(+1); });
    connect(dataGrid, &DataGrid::pageKeyPressed, this, &DataArea::pageRequested);
}

void DataArea::display(const WindowState& state) {
    title->setText(QString::fromStdString(state.table->source()));
    size->setText(sizeText(*state.table));
    dataGrid->display(state.table, pageStart(state));
    range->setText(rangeText(state.page, rowCount(state)));
    previous->setEnabled(canGoToPreviousPage(state));
    next->setEnabled(canGoToNextPage(state));
    dataGrid->gridModel().setPresentation(state.presentation);
    dataGrid->setVariableLabelHeaders(state.variableLabelHeaders);
    variableDetail->display(selectedVariable(state), state.summary, state.frequencies,
                            state.presentation);
}

QString DataArea::titleShown() const {
    return title->text();
}

QString DataArea::sizeShown() const {
    return size->text();
}

QString DataArea::rangeShown() const {
    return range->text();
}

} // namespace lumetra::app
