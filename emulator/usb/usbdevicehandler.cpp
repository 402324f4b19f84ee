#include "usbdevicehandler.h"

#include "deviceport.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <linux/usbdevice_fs.h>
#include <sys/ioctl.h>

namespace pelu::emulator {

namespace {

// What a current kernel offers; libusb then sends each transfer as one URB.
constexpr guint32 kCapabilities = USBDEVFS_CAP_ZERO_PACKET | USBDEVFS_CAP_BULK_CONTINUATION |
                                  USBDEVFS_CAP_NO_PACKET_SIZE_LIM | USBDEVFS_CAP_REAP_AFTER_DISCONNECT;

// The client's memory at a pointer inside parent, copied here; written back when the ioctl completes.
GObjectPtr<UMockdevIoctlData> Resolve(UMockdevIoctlData *parent, std::size_t offset, std::size_t length)
{
    GError *error = nullptr;
    GObjectPtr<UMockdevIoctlData> data(umockdev_ioctl_data_resolve(parent, offset, length, &error));
    g_clear_error(&error);
    return data;
}

usbdevfs_urb &UrbOf(UMockdevIoctlData *data)
{
    return *reinterpret_cast<usbdevfs_urb *>(data->data);
}

} // namespace

UsbDeviceHandler::UsbDeviceHandler(DevicePort &port, EndpointType endpoints, std::mutex &lock,
                                   std::function<void()> onGone)
    : m_port(port), m_endpoints(endpoints), m_lock(lock), m_onGone(std::move(onGone)), m_base(umockdev_ioctl_base_new())
{
    g_signal_connect(m_base.get(), "handle-ioctl", G_CALLBACK(&UsbDeviceHandler::onIoctl), this);
}

UsbDeviceHandler::~UsbDeviceHandler()
{
    g_signal_handlers_disconnect_by_data(m_base.get(), this);
    for (UMockdevIoctlClient *client : m_clients)
        g_object_weak_unref(G_OBJECT(client), &UsbDeviceHandler::onClientFinalized, this);
}

UsbHandlerCounters UsbDeviceHandler::counters() const
{
    return {m_submittedUrbs, m_lastInBufferLength, m_claimant != nullptr};
}

gboolean UsbDeviceHandler::onIoctl(UMockdevIoctlBase *, UMockdevIoctlClient *client, gpointer self)
{
    auto *handler = static_cast<UsbDeviceHandler *>(self);
    const std::lock_guard lock(handler->m_lock);
    handler->track(client);
    const Result result =
        handler->handle(client, umockdev_ioctl_client_get_request(client), umockdev_ioctl_client_get_arg(client));
    umockdev_ioctl_client_complete(client, result.value, result.error);
    return TRUE;
}

void UsbDeviceHandler::onClientFinalized(gpointer self, GObject *client)
{
    auto *handler = static_cast<UsbDeviceHandler *>(self);
    const std::lock_guard lock(handler->m_lock);
    handler->m_clients.erase(reinterpret_cast<UMockdevIoctlClient *>(client));
    handler->forget(reinterpret_cast<UMockdevIoctlClient *>(client));
}

void UsbDeviceHandler::track(UMockdevIoctlClient *client)
{
    if (m_clients.insert(client).second)
        g_object_weak_ref(G_OBJECT(client), &UsbDeviceHandler::onClientFinalized, this);
}

// A client that went (its file closed) leaves no claim and no URBs behind.
void UsbDeviceHandler::forget(UMockdevIoctlClient *client)
{
    std::erase_if(m_urbs, [client](const Urb &urb) { return urb.client == client; });
    if (m_claimant == client)
        m_claimant = nullptr;
}

// The host controller ends the URBs of a device that is gone with ESHUTDOWN; they can still be
// reaped. (A real device node also reports POLLERR then, which the emulated one cannot.)
void UsbDeviceHandler::disconnect()
{
    m_connected = false;
    m_claimant = nullptr;
    for (Urb &urb : m_urbs) {
        if (!urb.done)
            complete(urb, -ESHUTDOWN, 0);
    }
}

void UsbDeviceHandler::goneByItself()
{
    disconnect();
    m_onGone();
}

UsbDeviceHandler::Result UsbDeviceHandler::handle(UMockdevIoctlClient *client, gulong request,
                                                  UMockdevIoctlData *argument)
{
    // libusb reaps without waiting; a blocking reap is answered the same way. Reaping works also
    // after the device has gone, until no URB is left.
    if (request == USBDEVFS_REAPURB || request == USBDEVFS_REAPURBNDELAY)
        return reap(client, argument);
    if (!m_connected)
        return failure(ENODEV);
    switch (request) {
    case USBDEVFS_SUBMITURB:
        return submit(client, argument);
    case USBDEVFS_DISCARDURB:
        return discard(client, argument);
    case USBDEVFS_CLAIMINTERFACE:
    case USBDEVFS_RELEASEINTERFACE: {
        const GObjectPtr<UMockdevIoctlData> number = Resolve(argument, 0, sizeof(unsigned));
        if (!number)
            return failure(EFAULT);
        unsigned interface = 0;
        std::memcpy(&interface, number->data, sizeof interface);
        return request == USBDEVFS_CLAIMINTERFACE ? claim(client, interface) : release(client, interface);
    }
    case USBDEVFS_DISCONNECT_CLAIM: {
        const GObjectPtr<UMockdevIoctlData> claimRequest = Resolve(argument, 0, sizeof(usbdevfs_disconnect_claim));
        if (!claimRequest)
            return failure(EFAULT);
        return claim(client, reinterpret_cast<const usbdevfs_disconnect_claim *>(claimRequest->data)->interface);
    }
    case USBDEVFS_GET_CAPABILITIES:
        return capabilities(argument);
    // No kernel driver is bound to the controller, so there is none to name, detach or attach.
    case USBDEVFS_GETDRIVER:
    case USBDEVFS_IOCTL:
        return failure(ENODATA);
    default:
        return failure(ENOTTY);
    }
}

UsbDeviceHandler::Result UsbDeviceHandler::capabilities(UMockdevIoctlData *argument)
{
    const GObjectPtr<UMockdevIoctlData> capabilities = Resolve(argument, 0, sizeof kCapabilities);
    if (!capabilities)
        return failure(EFAULT);
    std::memcpy(capabilities->data, &kCapabilities, sizeof kCapabilities);
    return {};
}

UsbDeviceHandler::Result UsbDeviceHandler::claim(UMockdevIoctlClient *client, unsigned interface)
{
    if (interface != 0)
        return failure(ENOENT);
    if (m_claimant && m_claimant != client)
        return failure(EBUSY);
    m_claimant = client;
    return {};
}

UsbDeviceHandler::Result UsbDeviceHandler::release(UMockdevIoctlClient *client, unsigned interface)
{
    if (interface != 0 || m_claimant != client)
        return failure(EINVAL);
    forget(client); // releasing an interface ends the client's URBs on it
    // The end of an operation: what it changed is kept.
    m_port.saveState();
    return {};
}

UsbDeviceHandler::Result UsbDeviceHandler::submit(UMockdevIoctlClient *client, UMockdevIoctlData *argument)
{
    GObjectPtr<UMockdevIoctlData> data = Resolve(argument, 0, sizeof(usbdevfs_urb));
    if (!data)
        return failure(EFAULT);
    usbdevfs_urb &urb = UrbOf(data.get());
    if (urb.endpoint != kOutEndpoint && urb.endpoint != kInEndpoint)
        return failure(ENOENT);
    // As the kernel does: a bulk URB for an interrupt endpoint is sent as an interrupt one, an
    // interrupt URB for a bulk endpoint is refused.
    const bool typeFits = urb.type == USBDEVFS_URB_TYPE_BULK ||
                          (urb.type == USBDEVFS_URB_TYPE_INTERRUPT && m_endpoints == EndpointType::Interrupt);
    if (!typeFits || urb.buffer_length < 0)
        return failure(EINVAL);
    // A transfer claims the interface for its client unless another one holds it.
    if (const Result claimed = claim(client, 0); claimed.value < 0)
        return claimed;
    GObjectPtr<UMockdevIoctlData> buffer;
    if (urb.buffer_length > 0) {
        buffer = Resolve(data.get(), offsetof(usbdevfs_urb, buffer), static_cast<std::size_t>(urb.buffer_length));
        if (!buffer)
            return failure(EFAULT);
    }
    ++m_submittedUrbs;
    const int length = urb.buffer_length;
    Urb &sent = m_urbs.emplace_back();
    sent.client = client;
    sent.data = std::move(data);
    sent.buffer = std::move(buffer);
    if (urb.endpoint == kOutEndpoint) {
        if (!m_port.receive(sent.buffer ? sent.buffer->data : nullptr, static_cast<std::uint32_t>(length), 0)) {
            m_urbs.pop_back();
            goneByItself();
            return failure(ENODEV);
        }
        complete(sent, 0, length);
    } else {
        m_lastInBufferLength = length;
    }
    serveInEndpoint();
    return {};
}

void UsbDeviceHandler::complete(Urb &urb, int status, int actualLength, const QByteArray &received)
{
    urb.done = true;
    urb.status = status;
    urb.actualLength = actualLength;
    urb.received = received;
}

void UsbDeviceHandler::serveInEndpoint()
{
    // OUT URBs complete at once, so the URB still pending is the oldest IN one.
    const auto pending = std::find_if(m_urbs.begin(), m_urbs.end(), [](const Urb &urb) { return !urb.done; });
    if (pending == m_urbs.end())
        return;
    const Reply reply = m_port.reply();
    switch (reply.kind) {
    case Reply::Nothing:
        return; // the URB waits until libusb discards it
    case Reply::Gone:
        goneByItself();
        return;
    case Reply::Halt:
        complete(*pending, -EPIPE, 0);
        return;
    case Reply::Answer: {
        const int room = pending->buffer ? pending->buffer->data_len : 0;
        const int length = std::min<int>(room, static_cast<int>(reply.answer.size()));
        // More than the buffer holds is a babble, as the host controller reports it.
        complete(*pending, reply.answer.size() > room ? -EOVERFLOW : 0, length, reply.answer.left(length));
        return;
    }
    }
}

UsbDeviceHandler::Result UsbDeviceHandler::reap(UMockdevIoctlClient *client, UMockdevIoctlData *argument)
{
    const auto done = std::find_if(m_urbs.begin(), m_urbs.end(),
                                   [client](const Urb &urb) { return urb.client == client && urb.done; });
    if (done == m_urbs.end())
        return failure(m_connected ? EAGAIN : ENODEV);
    // The argument points to the client's slot for the URB's address.
    const GObjectPtr<UMockdevIoctlData> slot = Resolve(argument, 0, sizeof(void *));
    if (!slot)
        return failure(EFAULT);
    usbdevfs_urb &urb = UrbOf(done->data.get());
    urb.status = done->status;
    urb.actual_length = done->actualLength;
    if (!done->received.isEmpty())
        std::memcpy(done->buffer->data, done->received.constData(), static_cast<std::size_t>(done->received.size()));
    umockdev_ioctl_data_set_ptr(slot.get(), 0, done->data.get());
    m_urbs.erase(done);
    return {};
}

UsbDeviceHandler::Result UsbDeviceHandler::discard(UMockdevIoctlClient *client, UMockdevIoctlData *argument)
{
    // The argument is the URB's address itself.
    gulong address = 0;
    std::memcpy(&address, argument->data, std::min<std::size_t>(sizeof address, argument->data_len));
    const auto urb = std::find_if(m_urbs.begin(), m_urbs.end(), [client, address](const Urb &urb) {
        return urb.client == client && urb.data->client_addr == address;
    });
    if (urb == m_urbs.end() || urb->done)
        return failure(EINVAL);
    complete(*urb, -ENOENT, 0);
    return {};
}

} // namespace pelu::emulator
