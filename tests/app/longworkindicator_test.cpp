#include "longworkindicator.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace pelu {
namespace {

QWidget *progressPanel(QWidget *window)
{
    QWidget *panel = window->findChild<QWidget *>(QStringLiteral("LongWorkProgress"));
    return panel && panel->isVisible() ? panel : nullptr;
}

int progressValue(QWidget *panel)
{
    return panel->findChild<QProgressBar *>()->value();
}

QString progressText(QWidget *panel)
{
    return panel->findChild<QLabel *>()->text();
}

bool busyCursorShown()
{
    return QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
}

// The indicator on a clock of the test's own: what the user sees at each moment of the work. The
// work runs without the event loop: a timer due before it (the recovery journal's) waits for its end.
TEST(LongWorkIndicator, BusyCursorPast200MsProgressPastOneSecondAndNothingAfterTheEnd)
{
    QMainWindow window;
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    bool timerFired = false;
    QTimer::singleShot(0, &window, [&timerFired] { timerFired = true; });
    qint64 now = 0;
    LongWorkIndicator indicator([&now](const QElapsedTimer &) { return now; });
    ASSERT_FALSE(busyCursorShown());
    indicator.started(QStringLiteral("Brisanje konfiguracije..."));

    struct Moment
    {
        qint64 ms;
        qint64 done;
        bool cursor;
        bool progress;
        int value; // of 1000; -1 when no progress window
    };
    const Moment moments[] = {{0, 0, false, false, -1},     {199, 10, false, false, -1}, {200, 20, true, false, -1},
                              {999, 40, true, false, -1},   {1000, 50, true, true, 500}, {1500, 75, true, true, 750},
                              {1600, 100, true, true, 1000}};
    for (const Moment &m : moments) {
        now = m.ms;
        indicator.advanced(m.done, 100);
        EXPECT_EQ(busyCursorShown(), m.cursor) << m.ms;
        QWidget *progress = progressPanel(&window);
        ASSERT_EQ(progress != nullptr, m.progress) << m.ms;
        if (progress) {
            EXPECT_EQ(progressValue(progress), m.value) << m.ms;
            EXPECT_EQ(progressText(progress), QStringLiteral("Brisanje konfiguracije...")) << m.ms;
        }
    }
    EXPECT_FALSE(timerFired) << "an event was handled in the middle of the work";
    indicator.finished();
    EXPECT_FALSE(busyCursorShown());
    EXPECT_EQ(progressPanel(&window), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&timerFired] { return timerFired; }));

    // The next work starts from nothing; an unknown end shows a bar that only moves.
    now = 0;
    indicator.started(QString());
    now = 2000;
    indicator.advanced(4096, 0);
    QWidget *progress = progressPanel(&window);
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->findChild<QProgressBar *>()->maximum(), 0);
    EXPECT_EQ(progressText(progress), QStringLiteral("Molim sacekajte..."));
    indicator.finished();
    EXPECT_FALSE(busyCursorShown());
}

// At the start no window exists: the start window, put on the screen before the work, is a
// top-level window that shows the work and its count from the first step, and goes at the end.
TEST(LongWorkIndicator, StartWindowShowsTheStartsWorkWithItsCount)
{
    qint64 now = 0;
    LongWorkIndicator indicator([&now](const QElapsedTimer &) { return now; });
    indicator.showStartWindow();
    QWidget *start = indicator.startWindow();
    ASSERT_NE(start, nullptr);
    EXPECT_TRUE(start->isWindow());
    EXPECT_TRUE(start->isVisible());
    EXPECT_TRUE(QApplication::topLevelWidgets().contains(start));

    bool timerFired = false;
    QTimer::singleShot(0, start, [&timerFired] { timerFired = true; });
    indicator.started(QStringLiteral("Vracanje nesacuvanih izmena..."));
    QWidget *progress = progressPanel(start);
    ASSERT_NE(progress, nullptr) << "no progress before the first second at the start";
    EXPECT_EQ(progressText(progress), QStringLiteral("Vracanje nesacuvanih izmena..."));
    now = 100;
    indicator.advanced(12345, 1000000);
    const QStringList texts = [progress] {
        QStringList found;
        for (const QLabel *label : progress->findChildren<QLabel *>())
            found << label->text();
        return found;
    }();
    EXPECT_TRUE(texts.contains(QStringLiteral("12.345 od 1.000.000"))) << texts.join(u'|').toStdString();
    EXPECT_EQ(progressValue(progress), 12);
    EXPECT_FALSE(timerFired) << "an event was handled in the middle of the work";
    indicator.finished();
    EXPECT_EQ(progressPanel(start), nullptr);

    indicator.closeStartWindow();
    EXPECT_EQ(indicator.startWindow(), nullptr);
    EXPECT_FALSE(QApplication::topLevelWidgets().contains(start));
}

} // namespace
} // namespace pelu
