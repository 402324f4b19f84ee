/*
 * Drives a device routine one step at a time: each resume runs to the next pause, and RunToEnd
 * waits that pause out on the link.
 */
#include "devicesteps.h"

namespace pelu {

bool DeviceSteps::next()
{
    if (!m_handle || m_handle.done())
        return false;
    m_handle.resume();
    if (const std::exception_ptr error = std::exchange(m_handle.promise().error, {}))
        std::rethrow_exception(error);
    return !m_handle.done();
}

TransferEnd RunToEnd(const DeviceLink &link, DeviceSteps steps)
{
    while (steps.next())
        link.pause(steps.pauseMs());
    return steps.end();
}

} // namespace pelu
