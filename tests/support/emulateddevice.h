#pragma once

#include "emulateddriver.h"

#include <QByteArray>
#include <QList>

namespace pelu::test {

// Installs an emulated device as the program's USB driver for the life of a test; at the end it
// closes the program's pipes and puts the previous driver back.
class EmulatedDevice
{
public:
    explicit EmulatedDevice(const QString &stateFile = {});
    ~EmulatedDevice();
    EmulatedDevice(const EmulatedDevice &) = delete;
    EmulatedDevice &operator=(const EmulatedDevice &) = delete;

    emulator::EmulatedDriver &driver() { return m_driver; }
    emulator::DeviceModel &device() { return m_driver.device(); }
    emulator::DeviceState &state() { return m_driver.device().state(); }

    // The frames the device took, taken out of the record.
    QList<QByteArray> takeFrames();

private:
    emulator::EmulatedDriver m_driver;
    UsbDriver *m_previous = nullptr;
};

} // namespace pelu::test
