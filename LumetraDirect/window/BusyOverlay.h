#pragma once

#include "LumetraDirect/session/TableSession.h"
#include "LumetraDirect/tasks/WorkProgress.h"

#include <QTimer>
#include <QWidget>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;
class QShortcut;

namespace lumetra::app {

// Over the whole window while a file is opened or written: "Processing…", the work and its file
// ("Reading “survey.sav”…"), a bar (running until the work reports how far it is, then filling),
// how far it is ("file 2 of 3"), and "Cancel".
// It covers its parent and follows its size; compact, it keeps to a band along the parent's
// bottom, leaving the rest (the first rows of a file still being read) in view and in use.
class BusyOverlay : public QWidget {
    Q_OBJECT
public:
    explicit BusyOverlay(QWidget* parent);

    // Shows the work's progress until hidden.
    void follow(WorkProgress progress, JobKind kind, const QString& told);
    // Gives the keyboard to Cancel, so that the window's other parts take no keys while covered.
    void takeFocus();
    void setCompact(bool compact);
    bool isCompact() const { return compact; }

    QPushButton& cancelButton() { return *cancel; }
    QString detailShown() const;
    QString subjectShown() const;

signals:
    void cancelRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();
    void place();

    QProgressBar* bar;
    QLabel* subject;
    QLabel* detail;
    QPushButton* cancel;
    QShortcut* escape;
    QTimer poll;
    std::optional<WorkProgress> followed;
    JobKind followedKind = JobKind::open;
    bool compact = false;
};

} // namespace lumetra::app
