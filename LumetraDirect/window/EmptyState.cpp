/*
 * Builds the page that takes the place of the data area: an icon, a title, a description and one
 * button in a column, held at mid-height by equal stretches above and below. It loads nothing
 * itself: a press of the button goes out as loadSampleRequested, and the window does the rest.
 */
#include "LumetraDirect/window/EmptyState.h"

#include "LumetraDirect/widgets/Icons.h"
#include "LumetraDirect/widgets/SecondaryLabel.h"
#include "LumetraDirect/widgets/Typography.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumetra::app {

EmptyState::EmptyState(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(10);
    layout->addStretch(1);

    auto* icon = new QLabel(this);
    icon->setPixmap(themedIcon(nullptr, "table.svg").pixmap(QSize(48, 48)));
    icon->setAlignment(Qt::AlignHCenter);
    layout->addWidget(icon);

    auto* title =
        new QLabel(QCoreApplication::translate("Lumetra", "Open a statistical table"), this);
    title->setFont(scaledFont(title->font(), titleScale, QFont::DemiBold));
    title->setAlignment(Qt::AlignHCenter);
    layout->addWidget(title);

    auto* description = new QLabel(
        QCoreApplication::translate(
            "Lumetra",
            "Read SPSS, Stata or SAS data and inspect the original variable dictionary."),
        this);
    description->setAlignment(Qt::AlignHCenter);
    description->setWordWrap(true);
    layout->addWidget(description);

    loadSample = new QPushButton(QCoreApplication::translate("Lumetra", "Load Sample"), this);
    // The button gets a row of its own with a stretch on either side; placed straight in the
    // column it would grow to the full width.
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    buttonRow->addWidget(loadSample);
    buttonRow->addStretch(1);
    layout->addLayout(buttonRow);
    layout->addStretch(1);

    connect(loadSample, &QPushButton::clicked, this, &EmptyState::loadSampleRequested);
}

} // namespace lumetra::app
