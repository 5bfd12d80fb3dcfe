#include "LumetraDirect/window/BusyOverlay.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>
#include <algorithm>

namespace lumetra::app {

BusyOverlay::BusyOverlay(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->addStretch(1);
    auto* panel = new QWidget(this);
    panel->setAutoFillBackground(true);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(20, 16, 20, 16);
    bar = new QProgressBar(panel);
    bar->setRange(0, 0); // running until the work says how far it is
    bar->setTextVisible(false);
    bar->setMinimumWidth(260);
    subject = new QLabel(panel);
    subject->setTextFormat(Qt::PlainText); // a file's name is text, whatever it holds
    subject->setAlignment(Qt::AlignHCenter);
    detail = new QLabel(panel);
    detail->setAlignment(Qt::AlignHCenter);
    cancel = new QPushButton(QCoreApplication::translate("Lumetra", "Cancel"), panel);
    panelLayout->addWidget(bar);
    panelLayout->addWidget(subject);
    panelLayout->addWidget(detail);
    panelLayout->addWidget(cancel, 0, Qt::AlignHCenter);
    layout->addWidget(panel, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    parent->installEventFilter(this);
    place();
    hide();

    poll.setInterval(100);
    connect(&poll, &QTimer::timeout, this, &BusyOverlay::refresh);
    connect(cancel, &QPushButton::clicked, this, &BusyOverlay::cancelRequested);
    escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    escape->setEnabled(false);
    connect(escape, &QShortcut::activated, this, &BusyOverlay::cancelRequested);
}

void BusyOverlay::follow(WorkProgress progress, JobKind kind, const QString& told) {
    compact = false;
    place(); // the window may have been laid out since
    followed = std::move(progress);
    followedKind = kind;
    // A long file name is elided in the middle rather than widening the panel past the window.
    subject->setText(subject->fontMetrics().elidedText(told, Qt::ElideMiddle,
                                                       std::max(260, parentWidget()->width() / 2)));
    subject->setToolTip(told);
    escape->setEnabled(true);
    bar->setRange(0, 0);
    detail->clear();
    cancel->setEnabled(true);
    poll.start();
}

void BusyOverlay::refresh() {
    if (!followed) {
        return;
    }
    const double fraction = followed->fraction();
    if (fraction >= 0) {
        bar->setRange(0, 1000);
        bar->setValue(static_cast<int>(fraction * 1000));
    }
    const QLocale locale;
    if (followedKind == JobKind::batch && followed->total() > 1) {
        detail->setText(QCoreApplication::translate("Lumetra", "File %1 of %2")
                            .arg(std::min(followed->done() + 1, followed->total()))
                            .arg(followed->total()));
    } else if (followedKind == JobKind::exporting && followed->total() > 0) {
        detail->setText(
            QCoreApplication::translate("Lumetra", "%1 of %2 rows")
                .arg(locale.toString(followed->done()), locale.toString(followed->total())));
    } else if (fraction >= 0) {
        detail->setText(QString::number(static_cast<int>(fraction * 100)) + "%");
    }
    if (followed->stopRequested() && cancel->isEnabled()) {
        // The keyboard stays with the overlay rather than move on to whatever comes next in
        // the window, so that it can go back where it was when the work has stopped.
        if (cancel->hasFocus()) {
            setFocus(Qt::OtherFocusReason);
        }
        cancel->setEnabled(false);
    }
}

QString BusyOverlay::detailShown() const {
    return detail->text();
}

QString BusyOverlay::subjectShown() const {
    return subject->toolTip();
}

void BusyOverlay::setCompact(bool on) {
    if (compact != on) {
        compact = on;
        place();
    }
    // Over the whole window, Esc anywhere stops the work; beside first rows in use, Esc keeps
    // its own meaning where it is pressed (a search field clears), and stops the work where it
    // has none (eventFilter); Cancel is a Tab away.
    escape->setEnabled(followed.has_value() && !compact);
}

void BusyOverlay::place() {
    const QRect all = parentWidget()->rect();
    if (!compact) {
        setGeometry(all);
        return;
    }
    const int height = std::min(all.height(), sizeHint().height());
    setGeometry(all.left(), all.bottom() + 1 - height, all.width(), height);
}

void BusyOverlay::takeFocus() {
    cancel->setFocus(Qt::OtherFocusReason);
}

void BusyOverlay::hideEvent(QHideEvent* event) {
    escape->setEnabled(false);
    poll.stop();
    followed.reset();
    QWidget::hideEvent(event);
}

bool BusyOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent() && event->type() == QEvent::Resize) {
        place();
    }
    // Beside first rows in use, an Esc that no widget took for itself (the grid and the list
    // take none; a search field with text does) reaches the window: it stops the work, as it
    // does over the whole window.
    if (watched == parent() && event->type() == QEvent::KeyPress && compact && followed &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
        static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
        emit cancelRequested();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void BusyOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QColor veil = palette().color(QPalette::Window);
    // Opaque: text behind the panel would read in fragments around it.
    veil.setAlphaF(1.0f);
    painter.fillRect(rect(), veil);
}

} // namespace lumetra::app
