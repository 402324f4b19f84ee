#pragma once

#include "usbdriver.h"

#include <QString>
#include <memory>

namespace pelu {

// The program's driver from the value of PELU_DEVICE: "emulator" gives the emulated device,
// "emulator:STATEFILE" the emulated device that keeps its state in that file, anything else the
// driver for real devices.
std::unique_ptr<UsbDriver> createUsbDriver(const QString &deviceSetting);

} // namespace pelu
