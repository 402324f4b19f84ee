#pragma once

#include "devicelink.h"
#include "devicemessageboxes.h"
#include "libusbdriver.h"
#include "scripteddialogs.h"
#include "usbtestbed.h"

#include <gtest/gtest.h>

namespace pelu::test {

// An emulated USB bus with the real libusb driver and a device link over it. The driver starts
// before any device is attached, so it finds them as a running program finds a device plugged in.
class UsbBusTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(emulator::UsbTestbed::preloadActive()) << "run the test under umockdev-wrapper";
        link.setMessages(DeviceMessagesInBoxes());
    }

    // Runs action on the port of the device (its model, faults and the frames it took).
    template <typename Action> auto port(int device, Action &&action)
    {
        return bus.withPort(device, std::forward<Action>(action));
    }
    QList<QByteArray> takeFrames(int device)
    {
        return port(device, [](emulator::DevicePort &p) {
            QList<QByteArray> frames = p.receivedFrames();
            p.clearTraffic();
            return frames;
        });
    }

    emulator::UsbTestbed bus;
    ScriptedDialogs dialogs;
    LibusbDriver driver;
    DeviceLink link{driver};
};

} // namespace pelu::test
