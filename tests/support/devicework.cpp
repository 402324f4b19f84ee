#include "devicework.h"

#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace pelu::test {

bool clickThroughDeviceWork(QWidget *window, QPushButton *button)
{
    // Found before the click: the click may end and delete the window.
    const QPointer<QObject> steps = window->findChild<QObject *>(QStringLiteral("deviceSteps"));
    button->click();
    return QTest::qWaitFor([&] { return !steps || !steps->property("running").toBool(); }, 30000);
}

} // namespace pelu::test
