#pragma once

#include "controllerdescriptors.h"
#include "gobjectptr.h"
#include "usbhandlercounters.h"

#include <QByteArray>
#include <functional>
#include <list>
#include <mutex>
#include <set>
#include <umockdev.h>

namespace pelu::emulator {

class DevicePort;

// Answers the usbdevfs ioctls on the device node of one plugged-in controller as the kernel does,
// from the device's port: an OUT URB hands its frame to the device and completes at once, an IN URB
// completes with the device's answer or stays pending until libusb discards it at its time-out; a
// stalled endpoint completes it with EPIPE. Once the device is gone every call fails with ENODEV.
// umockdev calls it on its own thread; every call takes the lock, which the owner also holds
// whenever it touches the port.
class UsbDeviceHandler
{
public:
    // onGone is called, with the lock held, when the device goes away by itself (a fault of the
    // port); the owner takes it off the bus.
    UsbDeviceHandler(DevicePort &port, EndpointType endpoints, std::mutex &lock, std::function<void()> onGone);
    ~UsbDeviceHandler();
    UsbDeviceHandler(const UsbDeviceHandler &) = delete;
    UsbDeviceHandler &operator=(const UsbDeviceHandler &) = delete;

    UMockdevIoctlBase *ioctlBase() const { return m_base.get(); }

    // The device is pulled out: its pending URBs end with it and every later call fails with ENODEV.
    // The caller holds the lock.
    void disconnect();
    bool connected() const { return m_connected; }
    // The caller holds the lock.
    UsbHandlerCounters counters() const;

private:
    struct Urb
    {
        UMockdevIoctlClient *client = nullptr;
        GObjectPtr<UMockdevIoctlData> data;   // the URB as the client gave it
        GObjectPtr<UMockdevIoctlData> buffer; // its buffer, resolved inside it; none when empty
        bool done = false;
        // The outcome, put into the client's URB when it is reaped (what changes before is written
        // back at every ioctl's end).
        int status = 0;
        QByteArray received;
        int actualLength = 0;
    };

    static gboolean onIoctl(UMockdevIoctlBase *base, UMockdevIoctlClient *client, gpointer self);
    static void onClientFinalized(gpointer self, GObject *client);

    // The result of an ioctl: -1 and an errno, or a non-negative result.
    struct Result
    {
        long value = 0;
        int error = 0;
    };
    static Result failure(int error) { return {-1, error}; }

    Result handle(UMockdevIoctlClient *client, gulong request, UMockdevIoctlData *argument);
    Result submit(UMockdevIoctlClient *client, UMockdevIoctlData *argument);
    Result reap(UMockdevIoctlClient *client, UMockdevIoctlData *argument);
    Result discard(UMockdevIoctlClient *client, UMockdevIoctlData *argument);
    Result claim(UMockdevIoctlClient *client, unsigned interface);
    Result release(UMockdevIoctlClient *client, unsigned interface);
    Result capabilities(UMockdevIoctlData *argument);
    // Hands the device's reply to the oldest pending IN URB.
    void serveInEndpoint();
    static void complete(Urb &urb, int status, int actualLength, const QByteArray &received = {});
    void goneByItself();
    void track(UMockdevIoctlClient *client);
    void forget(UMockdevIoctlClient *client);

    DevicePort &m_port;
    EndpointType m_endpoints;
    std::mutex &m_lock;
    std::function<void()> m_onGone;
    GObjectPtr<UMockdevIoctlBase> m_base;
    bool m_connected = true;
    UMockdevIoctlClient *m_claimant = nullptr; // the client that claimed interface 0
    std::list<Urb> m_urbs;                     // in the order of submission
    std::set<UMockdevIoctlClient *> m_clients; // watched for their end
    int m_submittedUrbs = 0;
    int m_lastInBufferLength = 0;
};

} // namespace pelu::emulator
