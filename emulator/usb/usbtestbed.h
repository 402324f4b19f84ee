#pragma once

#include "controllerdescriptors.h"
#include "deviceport.h"
#include "gobjectptr.h"
#include "usbhandlercounters.h"

#include <QString>
#include <memory>
#include <mutex>
#include <vector>

typedef struct _UMockdevTestbed UMockdevTestbed;

namespace pelu::emulator {

class UsbDeviceHandler;

// The library umockdev-wrapper preloads.
inline constexpr char kPreloadLibrary[] = "libumockdev-preload.so.0";

// A USB bus that exists only for the programs of this process and of its children started under
// umockdev's preload (umockdev-wrapper): umockdev's fake sysfs and /dev, in which libusb finds the
// emulated controllers attached here, opens them and moves its transfers through the
// UsbDeviceHandler of each. The bus lives in a temporary folder that goes with the object; one
// testbed per process at a time.
class UsbTestbed
{
public:
    UsbTestbed();
    ~UsbTestbed();
    UsbTestbed(const UsbTestbed &) = delete;
    UsbTestbed &operator=(const UsbTestbed &) = delete;

    // True when this process runs under umockdev's preload, so that its own libusb sees the bus.
    static bool preloadActive();
    // Starts the program again under the preload unless it runs under it already (umockdev's own
    // calls need it as well); returns only when it does (true) or the start failed (false). The
    // preload then comes before a sanitizer runtime, which is told to accept that.
    static bool runUnderPreload(char **argv);

    // Plugs in a controller that keeps its memory in stateFile when given; its number (0, 1, ...)
    // names it from then on.
    int attach(const ControllerIdentity &identity = {}, const QString &stateFile = {});
    int deviceCount() const { return static_cast<int>(m_devices.size()); }

    // The cable is pulled: open handles fail with ENODEV, libusb no longer lists the device.
    void unplug(int device);
    // Plugged in again, under a new device number as the kernel gives one.
    void plugIn(int device);
    bool isPlugged(int device) const;
    ControllerIdentity identity(int device) const;

    // The device's node, as programs on the bus open it ("/dev/bus/usb/001/002"), and the file behind
    // it in the testbed's folder, empty while it is unplugged.
    QString deviceNode(int device) const;
    QString nodeFile(int device) const;

    // Runs action on the device's port under the lock that the USB side takes.
    template <typename Action> auto withPort(int device, Action &&action)
    {
        const std::lock_guard lock(m_lock);
        return action(*m_devices.at(device).port);
    }
    UsbHandlerCounters counters(int device) const;

private:
    struct Device
    {
        ControllerIdentity identity;
        std::unique_ptr<DevicePort> port;
        std::unique_ptr<UsbDeviceHandler> handler;                // the current plug
        std::vector<std::unique_ptr<UsbDeviceHandler>> unplugged; // earlier plugs, still answering ENODEV
        int address = 0;
        QString sysPath;
    };

    void plugInLocked(int device);
    void unplugLocked(int device);

    GObjectPtr<UMockdevTestbed> m_testbed;
    mutable std::mutex m_lock;
    std::vector<Device> m_devices;
    int m_nextAddress = 2; // 1 is the root hub's
};

} // namespace pelu::emulator
