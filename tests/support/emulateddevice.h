#pragma once

#include "devicelink.h"
#include "emulateddriver.h"

#include <QByteArray>
#include <QList>

namespace pelu::test {

// An emulated device and a device link over it, for the life of a test; the link closes its pipes
// when the test ends.
class EmulatedDevice
{
public:
    explicit EmulatedDevice(const QString &stateFile = {});
    EmulatedDevice(const EmulatedDevice &) = delete;
    EmulatedDevice &operator=(const EmulatedDevice &) = delete;

    DeviceLink &link() { return m_link; }
    emulator::EmulatedDriver &driver() { return m_driver; }
    emulator::DeviceModel &device() { return m_driver.device(); }
    emulator::DeviceState &state() { return m_driver.device().state(); }

    // The frames the device took, taken out of the record.
    QList<QByteArray> takeFrames();

private:
    emulator::EmulatedDriver m_driver;
    DeviceLink m_link;
};

} // namespace pelu::test
