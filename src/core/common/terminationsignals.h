#pragma once

#include <QObject>

class QSocketNotifier;

namespace pelu {

// Turns SIGTERM, SIGHUP and SIGINT into a Qt signal on the user-interface thread, so that the
// program can save its store and end instead of dying with the session's changes. One per process.
class TerminationSignals : public QObject
{
    Q_OBJECT

public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

    // True once such a signal was taken: work that handles events on its way (a device transfer)
    // stops at its next point where it can, as its cancel would.
    static bool endRequested();
    // True as soon as such a signal arrived, before the event loop takes it: for work that runs
    // without the loop (the start's replay).
    static bool arrived();

signals:
    void received(int signalNumber);

private:
    void readSignal();

    QSocketNotifier *m_notifier = nullptr;
};

} // namespace pelu
