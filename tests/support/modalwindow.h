#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace pelu::test {

// Runs handle on the modal window of type Window once it is open (a command's exec() runs meanwhile);
// fails when none opens within five seconds.
template <typename Window> void whenOpen(const std::function<void(Window *)> &handle)
{
    auto *poll = new QTimer(qApp);
    auto *waited = new QElapsedTimer;
    waited->start();
    QObject::connect(poll, &QTimer::timeout, poll, [poll, waited, handle] {
        auto *window = qobject_cast<Window *>(QApplication::activeModalWidget());
        if (!window && waited->elapsed() < 5000)
            return;
        poll->stop();
        poll->deleteLater();
        delete waited;
        if (window)
            handle(window);
        else
            ADD_FAILURE() << "the window did not open";
    });
    poll->start(10);
}

} // namespace pelu::test
