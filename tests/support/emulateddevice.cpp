#include "emulateddevice.h"

#include "transport.h"

namespace pelu::test {

EmulatedDevice::EmulatedDevice(const QString &stateFile) : m_driver(stateFile), m_previous(installUsbDriver(&m_driver))
{
}

EmulatedDevice::~EmulatedDevice()
{
    ClosePipes();
    installUsbDriver(m_previous);
}

QList<QByteArray> EmulatedDevice::takeFrames()
{
    QList<QByteArray> frames = m_driver.receivedFrames();
    m_driver.clearTraffic();
    return frames;
}

} // namespace pelu::test
