#pragma once

#include <QWidget>

namespace lumetra::app {

// Over the whole window while a file is opened or written: "Processing…" and a running bar.
// It covers its parent and follows its size.
class BusyOverlay : public QWidget {
    Q_OBJECT
public:
    explicit BusyOverlay(QWidget* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

} // namespace lumetra::app
