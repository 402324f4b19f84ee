#include "devicesteprunner.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

namespace pelu {

DeviceStepRunner::DeviceStepRunner(const DeviceLink &link, QObject *parent) : QObject(parent), m_link(link)
{
    setObjectName(QStringLiteral("deviceSteps"));
}

bool DeviceStepRunner::start(DeviceSteps steps, std::function<void(TransferEnd)> finished)
{
    if (running())
        return false;
    m_steps.emplace(std::move(steps));
    m_finished = std::move(finished);
    runStep();
    return true;
}

void DeviceStepRunner::runStep()
{
    if (!running())
        return;
    bool paused = false;
    try {
        paused = m_steps->next();
    } catch (...) {
        m_steps.reset();
        throw;
    }
    if (paused)
        QTimer::singleShot(m_link.waitFor(m_steps->pauseMs()), this, &DeviceStepRunner::runStep);
    else
        ended();
}

void DeviceStepRunner::runToEnd()
{
    if (!running())
        return;
    while (m_steps->next())
        m_link.pause(m_steps->pauseMs());
    ended();
}

void DeviceStepRunner::ended()
{
    const TransferEnd end = m_steps->end();
    m_steps.reset();
    // The steps are over before their end is told: the one told may start the next ones.
    std::exchange(m_finished, {})(end);
}

void FinishDeviceWork()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        for (DeviceStepRunner *steps : window->findChildren<DeviceStepRunner *>())
            steps->runToEnd();
    }
}

} // namespace pelu
