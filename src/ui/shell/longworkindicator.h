#pragma once

#include "longwork.h"

#include <QElapsedTimer>
#include <QPointer>
#include <functional>
#include <memory>

class QFrame;
class QLabel;
class QProgressBar;
class QWidget;

namespace pelu {

// Shows long work to the user: past 200 ms the busy cursor, past one second a progress panel naming
// the work over the active window. The work runs on without the event loop, so no input, timer or
// close acts on data half changed: the panel, on a window already on the screen, paints itself.
// Before the main window exists (the start's load and replay) the panel stands in a start window of
// its own, put on the screen before the work begins.
class LongWorkIndicator : public LongWorkObserver
{
public:
    // elapsedMs: milliseconds since the work started (a test gives its own clock).
    explicit LongWorkIndicator(std::function<qint64(const QElapsedTimer &)> elapsedMs = {});
    ~LongWorkIndicator() override;

    void started(const QString &what) override;
    void advanced(qint64 done, qint64 total) override;
    void finished() override;

    // Puts the start window on the screen and waits (at most kStartExposeWaitMs) until the window
    // system shows it, so that the work that follows can paint into it; every piece of work until
    // closeStartWindow shows its progress there at once.
    void showStartWindow();
    void closeStartWindow();
    QWidget *startWindow() const { return m_startWindow.get(); }

    static constexpr qint64 kBusyCursorMs = 200;
    static constexpr qint64 kProgressMs = 1000;
    static constexpr qint64 kRepaintEveryMs = 100;
    static constexpr int kStartExposeWaitMs = 300;

private:
    void showProgress();

    std::function<qint64(const QElapsedTimer &)> m_elapsedMs;
    QElapsedTimer m_timer;
    QString m_what;
    bool m_cursorShown = false;
    qint64 m_repaintedAt = 0;
    QPointer<QFrame> m_progress;
    QProgressBar *m_bar = nullptr;
    QLabel *m_count = nullptr;
    std::unique_ptr<QWidget> m_startWindow;
};

} // namespace pelu
