#pragma once

#include <QLabel>

namespace lumetra::app {

// Text in the quieter secondary colour, taken from the palette in force, so that it stays
// readable when the desktop switches between light and dark.
class SecondaryLabel : public QLabel {
    Q_OBJECT
public:
    explicit SecondaryLabel(const QString& text = {}, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyColour();
    bool applying = false;
};

} // namespace lumetra::app
