#pragma once

#include "devicesteps.h"

#include <QObject>
#include <functional>
#include <optional>

namespace pelu {

// Runs device steps from the event loop: the first at once, each next one after its pause as a timer,
// so that the windows repaint and take a click or a close between two steps, and never inside one.
class DeviceStepRunner : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool running READ running)

public:
    DeviceStepRunner(const DeviceLink &link, QObject *parent);

    // Starts the steps; finished hears how they ended. False, and nothing starts, while steps run.
    [[nodiscard]] bool start(DeviceSteps steps, std::function<void(TransferEnd)> finished);
    bool running() const { return m_steps.has_value(); }
    // What is left of the steps at once, the link's pauses slept: for the end of the program, when
    // the event loop runs no more.
    void runToEnd();

private:
    void runStep();
    void ended();

    const DeviceLink &m_link;
    std::optional<DeviceSteps> m_steps;
    std::function<void(TransferEnd)> m_finished;
};

// Runs the device work still under way in any window to its end (a request to end the program stops
// it at its next point where it may stop); called once the program's event loop has ended.
void FinishDeviceWork();

} // namespace pelu
