#pragma once

#include "longwork.h"

#include <QElapsedTimer>
#include <QPointer>
#include <functional>

class QProgressDialog;

namespace pelu {

// Shows long work to the user: past 200 ms the busy cursor, past one second a progress window
// naming the work; meanwhile the windows repaint, while the user's input waits until the end.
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
    void repaint(qint64 now);

    std::function<qint64(const QElapsedTimer &)> m_elapsedMs;
    QElapsedTimer m_timer;
    QString m_what;
    bool m_cursorShown = false;
    qint64 m_repaintedAt = 0;
    QPointer<QProgressDialog> m_progress;
};

} // namespace pelu
