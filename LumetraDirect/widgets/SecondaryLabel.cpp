#include "LumetraDirect/widgets/SecondaryLabel.h"

#include <QApplication>
#include <QEvent>

namespace lumetra::app {

SecondaryLabel::SecondaryLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    // What it says often comes from a file (a label, a set's name): text, never markup.
    setTextFormat(Qt::PlainText);
    applyColour();
}

void SecondaryLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && !applying) {
        applyColour();
    }
}

void SecondaryLabel::applyColour() {
    applying = true;
    // Read from the application, as the label's own palette still holds the colour set here last
    // time.
    QPalette palette = QApplication::palette(this);
    QColor colour = palette.color(QPalette::WindowText);
    colour.setAlphaF(0.62f);
    palette.setColor(QPalette::WindowText, colour);
    setPalette(palette);
    applying = false;
}

} // namespace lumetra::app
