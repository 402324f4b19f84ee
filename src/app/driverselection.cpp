/*
 * Turns a device setting into a new driver that the caller owns.
 */
#include "driverselection.h"

#include "emulateddriver.h"
#include "libusbdriver.h"

namespace pelu {

std::unique_ptr<UsbDriver> createUsbDriver(const QString &deviceSetting)
{
    const QString emulator = QStringLiteral("emulator");
    if (deviceSetting == emulator)
        return std::make_unique<emulator::EmulatedDriver>();
    // With "emulator:a.bin" the prefix has 8 characters, so mid(9) passes "a.bin" on.
    if (deviceSetting.startsWith(emulator + u':'))
        return std::make_unique<emulator::EmulatedDriver>(deviceSetting.mid(emulator.size() + 1));
    return std::make_unique<LibusbDriver>();
}

} // namespace pelu
