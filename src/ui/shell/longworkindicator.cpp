/*
 * Turns reports of progress into a busy cursor and later a progress window. started only sets the
 * clock; advanced does all the showing, so work that reports nothing shows nothing, however long
 * it takes. finished takes both down, and can run again from the destructor without harm.
 */
#include "longworkindicator.h"

#include <QApplication>
#include <QProgressDialog>
#include <algorithm>

namespace pelu {

LongWorkIndicator::LongWorkIndicator(std::function<qint64(const QElapsedTimer &)> elapsedMs)
    : m_elapsedMs(elapsedMs ? std::move(elapsedMs) : [](const QElapsedTimer &timer) { return timer.elapsed(); })
{
}

LongWorkIndicator::~LongWorkIndicator()
{
    finished();
}

void LongWorkIndicator::started(const QString &what)
{
    m_what = what.isEmpty() ? QStringLiteral("Molim sacekajte...") : what;
    m_timer.start();
    m_repaintedAt = 0;
}

void LongWorkIndicator::advanced(qint64 done, qint64 total)
{
    const qint64 now = m_elapsedMs(m_timer);
    if (now < kBusyCursorMs)
        return;
    if (!m_cursorShown) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Override cursors stack, so the flag keeps it to one set for the one restore in finished.
        m_cursorShown = true;
    }
    if (now >= kProgressMs && !m_progress) {
        // No cancel: the work cannot stop half done.
        m_progress = new QProgressDialog(m_what, QString(), 0, 0, QApplication::activeWindow());
        m_progress->setObjectName(QStringLiteral("LongWorkProgress"));
        m_progress->setWindowTitle(QApplication::applicationName());
        m_progress->setWindowModality(Qt::ApplicationModal);
        m_progress->setMinimumDuration(0);
        m_progress->setAutoClose(false);
        m_progress->setAutoReset(false);
        m_progress->show();
    }
    if (m_progress) {
        // An unknown end shows a bar that only moves.
        const int scale = total > 0 ? 1000 : 0;
        m_progress->setMaximum(scale);
        // Scaled to thousandths, so that a qint64 total fits the bar's int range: 250 of 2000
        // gives 125.
        if (total > 0)
            m_progress->setValue(int(std::clamp<qint64>(done * scale / total, 0, scale)));
    }
    // The first report past 200 ms repaints at once, as m_repaintedAt starts at 0.
    if (now - m_repaintedAt >= kRepaintEveryMs)
        repaint(now);
}

void LongWorkIndicator::finished()
{
    // The QPointer turns null here, so the next long work builds its own window.
    delete m_progress;
    if (std::exchange(m_cursorShown, false))
        QApplication::restoreOverrideCursor();
}

void LongWorkIndicator::repaint(qint64 now)
{
    m_repaintedAt = now;
    // Paints and the window system's events only: a click or a key now would act on data half changed.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
}

} // namespace pelu
