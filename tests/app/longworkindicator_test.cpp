/*
 * Drives a LongWorkIndicator by a clock set by hand and reads back what the user would see: the
 * application's override cursor and the visible progress window. The calls go in the order
 * started, advanced as often as needed, finished. The same object then serves a second piece of
 * work, which must not inherit the time or the text of the first.
 */
#include "longworkindicator.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QProgressDialog>
#include <gtest/gtest.h>

namespace pelu {
namespace {

QProgressDialog *progressWindow()
{
    // A hidden window does not count, so the indicator may keep its window after the end.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QLatin1String("LongWorkProgress") && window->isVisible())
            return qobject_cast<QProgressDialog *>(window);
    }
    return nullptr;
}

bool busyCursorShown()
{
    return QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
}

// The indicator on a clock of the test's own: what the user sees at each moment of the work.
TEST(LongWorkIndicator, BusyCursorPast200MsProgressPastOneSecondAndNothingAfterTheEnd)
{
    QMainWindow window;
    window.show();
    qint64 now = 0;
    // The clock reads now by reference and ignores the timer it is given, so an assignment to now
    // moves the time.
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
    // The pairs 199 and 200, 999 and 1000 test each limit from both sides. Work is counted to 100
    // and the bar to 1000, so 50 shows as 500.
    const Moment moments[] = {{0, 0, false, false, -1},     {199, 10, false, false, -1}, {200, 20, true, false, -1},
                              {999, 40, true, false, -1},   {1000, 50, true, true, 500}, {1500, 75, true, true, 750},
                              {1600, 100, true, true, 1000}};
    for (const Moment &m : moments) {
        now = m.ms;
        indicator.advanced(m.done, 100);
        EXPECT_EQ(busyCursorShown(), m.cursor) << m.ms;
        QProgressDialog *progress = progressWindow();
        ASSERT_EQ(progress != nullptr, m.progress) << m.ms;
        if (progress) {
            EXPECT_EQ(progress->value(), m.value) << m.ms;
            EXPECT_EQ(progress->findChild<QLabel *>()->text(), QStringLiteral("Brisanje konfiguracije...")) << m.ms;
        }
    }
    indicator.finished();
    EXPECT_FALSE(busyCursorShown());
    EXPECT_EQ(progressWindow(), nullptr);

    // The next work starts from nothing; an unknown end shows a bar that only moves.
    now = 0;
    indicator.started(QString());
    now = 2000;
    indicator.advanced(4096, 0);
    ASSERT_NE(progressWindow(), nullptr);
    EXPECT_EQ(progressWindow()->maximum(), 0);
    EXPECT_EQ(progressWindow()->findChild<QLabel *>()->text(), QStringLiteral("Molim sacekajte..."));
    indicator.finished();
    EXPECT_FALSE(busyCursorShown());
}

} // namespace
} // namespace pelu
