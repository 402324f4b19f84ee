/*
 * Checks which driver createUsbDriver builds for a setting: the exact word "emulator", alone or
 * followed by a colon and a file name, gives the emulated driver, while an empty, differently
 * cased or longer word gives the libusb one.
 */
#include "driverselection.h"
#include "emulateddriver.h"
#include "libusbdriver.h"
#include "workingfolder.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace pelu;

TEST(DriverSelection, EmulatorOrRealDevices)
{
    test::WorkingFolder folder;
    EXPECT_NE(dynamic_cast<emulator::EmulatedDriver *>(createUsbDriver("emulator").get()), nullptr);
    {
        const auto withFile = createUsbDriver("emulator:state.json");
        auto *emulated = dynamic_cast<emulator::EmulatedDriver *>(withFile.get());
        ASSERT_NE(emulated, nullptr);
        emulated->device().state().capacity = 100;
        emulated->device().setState(emulated->device().state());
        const UsbDriver::Handle handle = emulated->open(0, kDeviceSelector, kDeviceEndpoint, 0);
        const std::uint8_t identification[34] = {9, 34, 1, 'A'};
        std::uint32_t sent = 0;
        ASSERT_TRUE(emulated->write(handle, identification, 34, &sent, 100));
        emulated->close(handle);
    }
    // The inner scope has destroyed the driver by now, so the file has to outlive it.
    EXPECT_TRUE(QFile::exists("state.json"));
    for (const char *setting : {"", "usb", "Emulator", "emulators"})
        EXPECT_NE(dynamic_cast<LibusbDriver *>(createUsbDriver(setting).get()), nullptr) << setting;
}
