#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QWidget>

namespace pelu::bench {

// Counts the paints of a widget, so that a measurement can run the events until the widget has
// painted what a step changed.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    int paints = 0;

    // Runs the events until the widget painted after the count `before`, then the events that are
    // left, so that the window answers again; false when no paint came within the time.
    [[nodiscard]] bool waitForPaintAfter(int before, int timeoutMs = 10000) const
    {
        QElapsedTimer waited;
        waited.start();
        while (paints == before && waited.elapsed() < timeoutMs)
            QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 100);
        QApplication::processEvents();
        return paints != before;
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

} // namespace pelu::bench
