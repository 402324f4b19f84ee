#include "emulateddevice.h"

#include "devicemessageboxes.h"

namespace pelu::test {

EmulatedDevice::EmulatedDevice(const QString &stateFile) : m_driver(stateFile), m_link(m_driver)
{
    m_link.setPause([this](int milliseconds) { m_pauses << milliseconds; });
    m_link.setMessages(DeviceMessagesInBoxes());
}

QList<QByteArray> EmulatedDevice::takeFrames()
{
    QList<QByteArray> frames = m_driver.receivedFrames();
    m_driver.clearTraffic();
    return frames;
}

} // namespace pelu::test
