/*
 * Checks the two parsers that turn a device selector and an endpoint name into numbers, then a
 * LibusbDriver that finds no device. The parser tests are tables that pair each input with the
 * value wanted, where std::nullopt stands for a refusal. The driver test expects a count of 0 and
 * a failed open, so it fails on a machine with the matching device plugged in.
 */
#include "libusbdriver.h"
#include "usbaddress.h"

#include <gtest/gtest.h>

using namespace pelu;

TEST(UsbAddress, DeviceSelector)
{
    struct Case
    {
        const char *selector;
        std::optional<UsbDeviceIds> ids;
    };
    // Letter case does not matter, but vid comes before pid, the & is required and each number has
    // exactly four hexadecimal digits. The vid_+4d8 row guards against number parsers such as
    // strtol, which accept a sign.
    const Case cases[] = {
        {"vid_04d8&pid_9789", UsbDeviceIds{0x04D8, 0x9789}},
        {"VID_04D8&PID_9789", UsbDeviceIds{0x04D8, 0x9789}},
        {"vid_ffff&pid_0000", UsbDeviceIds{0xFFFF, 0x0000}},
        {"vid_04d&pid_9789", std::nullopt},
        {"vid_04d8&pid_97890", std::nullopt},
        {"vid_04g8&pid_9789", std::nullopt},
        {"vid_+4d8&pid_9789", std::nullopt},
        {"pid_9789&vid_04d8", std::nullopt},
        {"vid_04d8pid_9789", std::nullopt},
        {"", std::nullopt},
        {nullptr, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ParseDeviceSelector(c.selector), c.ids) << (c.selector ? c.selector : "null");
}

TEST(UsbAddress, Endpoint)
{
    struct Case
    {
        const char *endpoint;
        int direction;
        std::optional<std::uint8_t> address;
    };
    // Direction 1 sets bit 7 of the endpoint number, so 15 gives 0x0F | 0x80 = 0x8F. Numbers run
    // from 1 to 15 and the leading backslash is required.
    const Case cases[] = {
        {"\\MCHP_EP1", 0, 0x01},         {"\\MCHP_EP1", 1, 0x81},          {"\\MCHP_EP15", 1, 0x8F},
        {"\\MCHP_EP0", 0, std::nullopt}, {"\\MCHP_EP16", 0, std::nullopt}, {"\\MCHP_EP", 0, std::nullopt},
        {"MCHP_EP1", 0, std::nullopt},   {"\\MCHP_EP1", 2, std::nullopt},  {nullptr, 0, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(EndpointAddress(c.endpoint, c.direction), c.address) << (c.endpoint ? c.endpoint : "null");
}

// Without the device (or without USB at all, as on a build machine) nothing is found and nothing fails.
TEST(LibusbDriver, WithoutTheDevice)
{
    LibusbDriver driver;
    EXPECT_EQ(driver.deviceCount(kDeviceSelector), 0);
    EXPECT_EQ(driver.deviceCount("vid_ffff&pid_fffe"), 0);
    EXPECT_EQ(driver.open(0, kDeviceSelector, kDeviceEndpoint, 0), UsbDriver::kInvalidHandle);
    EXPECT_NE(driver.lastError(), 0u);

    std::uint8_t buffer[64] = {1, 2};
    // Starts at 99 so that the check for 0 proves the failed read wrote the count.
    std::uint32_t count = 99;
    // 12345 did not come from open(), so it must be refused just like kInvalidHandle.
    for (const UsbDriver::Handle handle : {UsbDriver::kInvalidHandle, UsbDriver::Handle{12345}}) {
        EXPECT_FALSE(driver.write(handle, buffer, 2, &count, 100));
        EXPECT_EQ(driver.lastError(), UsbDriver::kErrorInvalidHandle);
        EXPECT_FALSE(driver.read(handle, buffer, 4, &count, 100));
        EXPECT_EQ(driver.lastError(), UsbDriver::kErrorInvalidHandle);
        EXPECT_EQ(count, 0u);
        driver.close(handle);
    }
}
