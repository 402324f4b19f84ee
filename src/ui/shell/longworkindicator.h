#pragma once

#include "longwork.h"

#include <QElapsedTimer>
#include <QPointer>
#include <functional>

class QFrame;
class QProgressBar;

namespace pelu {

// Shows long work to the user: past 200 ms the busy cursor, past one second a progress panel naming
// the work over the active window. The work runs on without the event loop, so no input, timer or
// close acts on data half changed: the panel, on a window already on the screen, paints itself.
class LongWorkIndicator : public LongWorkObserver
{
public:
    // elapsedMs: milliseconds since the work started (a test gives its own clock).
    explicit LongWorkIndicator(std::function<qint64(const QElapsedTimer &)> elapsedMs = {});
    ~LongWorkIndicator() override;

    void started(const QString &what) override;
    void advanced(qint64 done, qint64 total) override;
    void finished() override;

    static constexpr qint64 kBusyCursorMs = 200;
    static constexpr qint64 kProgressMs = 1000;
    static constexpr qint64 kRepaintEveryMs = 100;

private:
    void showProgress();

    std::function<qint64(const QElapsedTimer &)> m_elapsedMs;
    QElapsedTimer m_timer;
    QString m_what;
    bool m_cursorShown = false;
    qint64 m_repaintedAt = 0;
    QPointer<QFrame> m_progress;
    QProgressBar *m_bar = nullptr;
};

} // namespace pelu
