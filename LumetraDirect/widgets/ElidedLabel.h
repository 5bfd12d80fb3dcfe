#pragma once

#include <QFrame>
#include <QString>

namespace lumetra::app {

// One line of text that never asks for more room than it is given: what does not fit is elided
// in the middle, where a file name's start and its extension both stay readable, and the whole
// text is in the tool tip.
class ElidedLabel : public QFrame {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return fullText; }
    // The text as drawn at the present width.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString fullText;
};

} // namespace lumetra::app
