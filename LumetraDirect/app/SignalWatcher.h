#pragma once

#include <QObject>

class QSocketNotifier;

namespace lumetra::app {

// Turns SIGINT, SIGTERM and SIGHUP into a Qt signal on the GUI thread, so that the application
// can stop its work and remove what it staged before it ends, as the command line does. A second
// signal while the first is handled ends the process at once. One per process.
class SignalWatcher : public QObject {
    Q_OBJECT
public:
    explicit SignalWatcher(QObject* parent = nullptr);
    ~SignalWatcher() override;
    SignalWatcher(const SignalWatcher&) = delete;
    SignalWatcher& operator=(const SignalWatcher&) = delete;

signals:
    void stopRequested(int signalNumber);

private:
    int readEnd = -1;
    QSocketNotifier* notifier;
};

} // namespace lumetra::app
