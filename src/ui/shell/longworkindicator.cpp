/*
 * Shows the progress of long work, driven by the calls the work makes. started sets the clock,
 * advanced brings the busy cursor and then the panel as their times pass, and finished removes
 * both. The times are checked only in advanced, so work that does not report shows neither. With a
 * start window, started builds the panel at once.
 */
#include "longworkindicator.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

namespace pelu {

namespace {

// A count of 1234567 as "1.234.567".
QString groupedCount(qint64 count)
{
    // For 1234567 a dot goes in at 4, then at 1, and at -2 the loop ends; working from the right
    // keeps the positions still to come valid.
    QString digits = QString::number(count);
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, u'.');
    return digits;
}

} // namespace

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
    // The start window is on the screen for this work: it shows what is done from the first step.
    if (m_startWindow)
        showProgress();
}

void LongWorkIndicator::advanced(qint64 done, qint64 total)
{
    const qint64 now = m_elapsedMs(m_timer);
    // A start window's panel exists from the first step, so it is updated even before 200 ms have
    // passed.
    if (now < kBusyCursorMs && !m_progress)
        return;
    // Override cursors stack, so one is set for the whole work and finished restores just that
    // one.
    if (!m_cursorShown) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_cursorShown = true;
    }
    if (now >= kProgressMs && !m_progress)
        showProgress();
    if (!m_progress)
        return;
    // An unknown end shows a bar that only moves.
    const int scale = total > 0 ? 1000 : 0;
    m_bar->setMaximum(scale);
    if (total > 0) {
        // 250 of 2000 gives 125 on the scale of 1000; a count past the total stays at 1000.
        m_bar->setValue(int(std::clamp<qint64>(done * scale / total, 0, scale)));
        m_count->setText(QStringLiteral("%1 od %2").arg(groupedCount(done), groupedCount(total)));
    }
    if (now - m_repaintedAt >= kRepaintEveryMs) {
        m_repaintedAt = now;
        // repaint paints at once, where update would wait for the event loop.
        m_progress->repaint();
    }
}

void LongWorkIndicator::showProgress()
{
    QWidget *window = m_startWindow ? m_startWindow.get() : QApplication::activeWindow();
    // Without an active window no panel is built, and the next call of advanced tries again.
    if (!window)
        return;
    // No cancel: the work cannot stop half done.
    m_progress = new QFrame(window);
    m_progress->setObjectName(QStringLiteral("LongWorkProgress"));
    m_progress->setFrameStyle(QFrame::Panel | QFrame::Raised);
    m_progress->setLineWidth(2);
    m_progress->setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(m_progress);
    layout->addWidget(new QLabel(m_what));
    m_bar = new QProgressBar;
    m_bar->setMinimumWidth(300);
    m_bar->setTextVisible(false);
    layout->addWidget(m_bar);
    m_count = new QLabel;
    layout->addWidget(m_count);
    m_progress->adjustSize();
    m_progress->move(window->rect().center() - m_progress->rect().center());
    m_progress->show();
    m_progress->raise();
    if (m_startWindow)
        m_progress->repaint();
}

void LongWorkIndicator::showStartWindow()
{
    m_startWindow = std::make_unique<QWidget>();
    m_startWindow->setObjectName(QStringLiteral("StartWindow"));
    m_startWindow->setWindowTitle(QApplication::applicationName());
    m_startWindow->setFixedSize(420, 130);
    m_startWindow->show();
    // The window system maps a new window only through events; no work has begun yet, and no
    // other window of the program exists to take input.
    const QWindow *window = m_startWindow->windowHandle();
    if (window->isExposed())
        return;
    const QDeadlineTimer deadline(kStartExposeWaitMs);
    QEventLoop loop;
    QTimer look;
    look.setInterval(10);
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (window->isExposed() || deadline.hasExpired())
            loop.quit();
    });
    // The loop looks every 10 ms and ends soon after the window is exposed or the deadline passes;
    // user input waits in the queue meanwhile.
    look.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void LongWorkIndicator::closeStartWindow()
{
    finished();
    m_startWindow.reset();
}

void LongWorkIndicator::finished()
{
    // Deleting the panel clears its QPointer, so a second call, as from closeStartWindow or the
    // destructor, finds nothing left to do.
    delete m_progress;
    if (std::exchange(m_cursorShown, false))
        QApplication::restoreOverrideCursor();
}

} // namespace pelu
