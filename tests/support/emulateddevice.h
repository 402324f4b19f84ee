#pragma once

#include "devicelink.h"
#include "emulateddriver.h"

#include <QByteArray>
#include <QList>
#include <utility>

namespace pelu::test {

// An emulated device and a device link over it, for the life of a test; the link closes its pipes
// when the test ends. The link's pauses do not wait: they are recorded.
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
    // The pauses asked for, in milliseconds, taken out of the record.
    QList<int> takePauses() { return std::exchange(m_pauses, {}); }

private:
    emulator::EmulatedDriver m_driver;
    DeviceLink m_link;
    QList<int> m_pauses;
};

} // namespace pelu::test
