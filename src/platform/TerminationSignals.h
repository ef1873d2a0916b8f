#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP (a session ending, a service manager
// stopping the program, Ctrl+C in a terminal) into the Qt signal `received`
// on the UI thread, so the application quits through its normal close path:
// runs are stopped and workers joined before anything is destroyed. The
// handler only writes the signal's number to a socket pair (all that is safe
// inside a handler); a socket notifier reads it in the event loop.
//
// A second such signal while the first is still being handled ends the
// process the default way, so an application that hangs can still be stopped.
// One instance at a time; the previous handlers are restored when it goes.
class TerminationSignals : public QObject
{
    Q_OBJECT
public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

Q_SIGNALS:
    void received(int signalNumber);

private:
    void readPending();
    QSocketNotifier *m_notifier = nullptr;
};
