#pragma once

#include <QWidget>

class QPushButton;

namespace lumetra::app {

// What the detail column shows with no table (or no valid selection): an icon, "Open a
// statistical table", what the application does, and "Load Sample".
class EmptyState : public QWidget {
    Q_OBJECT
public:
    explicit EmptyState(QWidget* parent = nullptr);

signals:
    void loadSampleRequested();

private:
    QPushButton* loadSample;
};

} // namespace lumetra::app
