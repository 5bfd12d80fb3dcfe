#include "LumetraDirect/window/BusyOverlay.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QVBoxLayout>

namespace lumetra::app {

BusyOverlay::BusyOverlay(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->addStretch(1);
    auto* panel = new QWidget(this);
    panel->setAutoFillBackground(true);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(20, 16, 20, 16);
    auto* bar = new QProgressBar(panel);
    bar->setRange(0, 0); // indeterminate
    bar->setTextVisible(false);
    bar->setMinimumWidth(220);
    auto* label = new QLabel(QCoreApplication::translate("Lumetra", "Processing\u2026"), panel);
    label->setAlignment(Qt::AlignHCenter);
    panelLayout->addWidget(bar);
    panelLayout->addWidget(label);
    layout->addWidget(panel, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    parent->installEventFilter(this);
    setGeometry(parent->rect());
    hide();
}

bool BusyOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
    }
    return QWidget::eventFilter(watched, event);
}

void BusyOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QColor veil = palette().color(QPalette::Window);
    veil.setAlphaF(0.55f);
    painter.fillRect(rect(), veil);
}

} // namespace lumetra::app
