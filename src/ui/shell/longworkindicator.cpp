#include "longworkindicator.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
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
        m_cursorShown = true;
    }
    if (now >= kProgressMs && !m_progress)
        showProgress();
    if (!m_progress)
        return;
    // An unknown end shows a bar that only moves.
    const int scale = total > 0 ? 1000 : 0;
    m_bar->setMaximum(scale);
    if (total > 0)
        m_bar->setValue(int(std::clamp<qint64>(done * scale / total, 0, scale)));
    if (now - m_repaintedAt >= kRepaintEveryMs) {
        m_repaintedAt = now;
        m_progress->repaint();
    }
}

void LongWorkIndicator::showProgress()
{
    QWidget *window = QApplication::activeWindow();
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
    m_progress->adjustSize();
    m_progress->move(window->rect().center() - m_progress->rect().center());
    m_progress->show();
    m_progress->raise();
}

void LongWorkIndicator::finished()
{
    delete m_progress;
    if (std::exchange(m_cursorShown, false))
        QApplication::restoreOverrideCursor();
}

} // namespace pelu
