/*
 * Reaches USB devices through libusb and presents them as numbered one-way pipes. open() finds the
 * device, reads the endpoint's transfer type and gets a Connection, which the pipes of one device
 * share. m_pipes owns the connections through shared pointers, while m_connections only remembers
 * them weakly, so the device is closed with its last pipe. write() and read() look the handle up,
 * check its direction and go through transfer(). Failures leave a system-style code in
 * m_lastError, which a later success does not clear.
 */
#include "libusbdriver.h"

#include <algorithm>
#include <array>
#include <libusb.h>

namespace pelu {

namespace {

constexpr int kInterface = 0;
// Every transfer fits one full-speed packet. Answers are read as a whole packet, so that a device
// sending more than expected cannot overflow the buffer and is reported with what it sent.
constexpr int kPacketSize = 64;

constexpr std::uint32_t kErrorFileNotFound = 2;
constexpr std::uint32_t kErrorAccessDenied = 5;
constexpr std::uint32_t kErrorGeneralFailure = 31;
constexpr std::uint32_t kErrorInvalidParameter = 87;

std::uint32_t SystemErrorCode(int libusbError)
{
    switch (libusbError) {
    case LIBUSB_ERROR_NO_DEVICE:
        return UsbDriver::kErrorInvalidHandle;
    case LIBUSB_ERROR_TIMEOUT:
        return UsbDriver::kErrorTimeout;
    case LIBUSB_ERROR_ACCESS:
        return kErrorAccessDenied;
    case LIBUSB_ERROR_NOT_FOUND:
        return kErrorFileNotFound;
    default:
        return kErrorGeneralFailure;
    }
}

// libusb waits for ever on a time-out of 0; the driver library returns at once instead.
unsigned int LibusbTimeout(std::uint32_t timeoutMs)
{
    return std::max<std::uint32_t>(timeoutMs, 1);
}

// The transfer type of an endpoint of interface 0 in the active configuration.
std::optional<bool> EndpointIsInterrupt(libusb_device *device, std::uint8_t address)
{
    libusb_config_descriptor *config = nullptr;
    if (libusb_get_active_config_descriptor(device, &config) != 0)
        return std::nullopt;
    std::optional<bool> interrupt;
    // Only alternate setting 0 is searched. An endpoint missing there gives nothing, which differs
    // from false, the answer for an endpoint that is not of the interrupt type.
    if (config->bNumInterfaces > kInterface && config->interface[kInterface].num_altsetting > 0) {
        const libusb_interface_descriptor &alt = config->interface[kInterface].altsetting[0];
        for (int i = 0; i < alt.bNumEndpoints; ++i) {
            // The low two bits of bmAttributes hold the transfer type; the others must be masked
            // off before the comparison.
            if (alt.endpoint[i].bEndpointAddress == address)
                interrupt = (alt.endpoint[i].bmAttributes & 0x03) == LIBUSB_TRANSFER_TYPE_INTERRUPT;
        }
    }
    libusb_free_config_descriptor(config);
    return interrupt;
}

} // namespace

// One opened device with its interface claimed. It is created only after both steps succeeded, so
// the destructor can release and close without checking the handle.
struct LibusbDriver::Connection
{
    libusb_device_handle *handle = nullptr;
    int bus = 0;
    int address = 0;

    ~Connection()
    {
        libusb_release_interface(handle, kInterface);
        libusb_close(handle);
    }
};

LibusbDriver::LibusbDriver()
{
    if (libusb_init(&m_context) != 0)
        m_context = nullptr; // no USB on this machine: no devices, nothing fails
}

LibusbDriver::~LibusbDriver()
{
    // Dropping the pipes closes their device handles, which must happen while the context still
    // exists.
    m_pipes.clear();
    if (m_context)
        libusb_exit(m_context);
}

// Gives false so that a caller can record the code and return in one statement.
bool LibusbDriver::fail(std::uint32_t code)
{
    m_lastError = code;
    return false;
}

// Gives the matching device number instance, counted from 0, or null. The result carries a
// reference of its own, which the caller must drop.
libusb_device *LibusbDriver::findDevice(const UsbDeviceIds &ids, int instance)
{
    if (!m_context)
        return nullptr;
    libusb_device **list = nullptr;
    const ssize_t count = libusb_get_device_list(m_context, &list);
    libusb_device *found = nullptr;
    int seen = 0;
    for (ssize_t i = 0; i < count && !found; ++i) {
        libusb_device_descriptor descriptor{};
        if (libusb_get_device_descriptor(list[i], &descriptor) != 0)
            continue;
        // seen grows only on a match: for instance 1 the first match compares 0 and is passed
        // over, the second compares 1 and is taken. The extra reference keeps the device alive
        // when the list is freed.
        if (descriptor.idVendor == ids.vendor && descriptor.idProduct == ids.product && seen++ == instance)
            found = libusb_ref_device(list[i]);
    }
    // On a negative count no list was made. The argument 1 also drops the list's reference to each
    // device.
    if (count >= 0)
        libusb_free_device_list(list, 1);
    return found;
}

int LibusbDriver::deviceCount(const char *selector)
{
    const std::optional<UsbDeviceIds> ids = ParseDeviceSelector(selector);
    if (!ids)
        return 0;
    int count = 0;
    // Asks for instance 0, 1, 2 and so on until none is found, so two attached devices take three
    // scans of the bus.
    while (libusb_device *device = findDevice(*ids, count)) {
        libusb_unref_device(device);
        ++count;
    }
    return count;
}

std::shared_ptr<LibusbDriver::Connection> LibusbDriver::connect(libusb_device *device)
{
    const std::pair<int, int> key{libusb_get_bus_number(device), libusb_get_device_address(device)};
    // While one pipe is open, the second gets the same connection here instead of claiming the
    // interface again. A missing key leaves an empty entry, which is replaced below or swept out
    // by close().
    if (std::shared_ptr<Connection> existing = m_connections[key].lock())
        return existing;
    libusb_device_handle *handle = nullptr;
    if (const int error = libusb_open(device, &handle); error != 0) {
        fail(SystemErrorCode(error));
        return nullptr;
    }
    // Lets libusb detach a kernel driver when the interface is claimed and attach it again on
    // release. The result is ignored because some platforms lack this; the claim below decides.
    libusb_set_auto_detach_kernel_driver(handle, 1);
    if (const int error = libusb_claim_interface(handle, kInterface); error != 0) {
        // No Connection owns the handle yet, so it has to be closed by hand.
        libusb_close(handle);
        fail(SystemErrorCode(error));
        return nullptr;
    }
    auto connection = std::make_shared<Connection>();
    connection->handle = handle;
    connection->bus = key.first;
    connection->address = key.second;
    m_connections[key] = connection;
    return connection;
}

UsbDriver::Handle LibusbDriver::open(int instance, const char *selector, const char *endpoint, int direction)
{
    const std::optional<UsbDeviceIds> ids = ParseDeviceSelector(selector);
    const std::optional<std::uint8_t> address = EndpointAddress(endpoint, direction);
    if (!ids || !address || instance < 0) {
        fail(kErrorInvalidParameter);
        return kInvalidHandle;
    }
    libusb_device *device = findDevice(*ids, instance);
    if (!device) {
        fail(kErrorFileNotFound);
        return kInvalidHandle;
    }
    const std::optional<bool> interrupt = EndpointIsInterrupt(device, *address);
    std::shared_ptr<Connection> connection = interrupt ? connect(device) : nullptr;
    // An opened handle holds its own reference to the device, so this one can go whether or not
    // connect() succeeded.
    libusb_unref_device(device);
    // Only a missing endpoint is reported here; a failed connect() has already recorded its own
    // code.
    if (!interrupt)
        fail(kErrorFileNotFound);
    if (!connection)
        return kInvalidHandle;
    // Numbers count up and are not used again, so a handle kept after close() does not reach a
    // newer pipe.
    const Handle handle = m_nextHandle++;
    m_pipes[handle] = Pipe{std::move(connection), *address, *interrupt};
    return handle;
}

// Looks for the connection's bus and address in a fresh device list.
bool LibusbDriver::stillListed(const Connection &connection)
{
    libusb_device **list = nullptr;
    const ssize_t count = libusb_get_device_list(m_context, &list);
    bool listed = false;
    for (ssize_t i = 0; i < count && !listed; ++i)
        listed = libusb_get_bus_number(list[i]) == connection.bus &&
                 libusb_get_device_address(list[i]) == connection.address;
    if (count >= 0)
        libusb_free_device_list(list, 1);
    return listed;
}

bool LibusbDriver::transfer(const Pipe &pipe, std::uint8_t *bytes, int length, int *transferred,
                            std::uint32_t timeoutMs)
{
    const auto run = pipe.interrupt ? libusb_interrupt_transfer : libusb_bulk_transfer;
    const int error = run(pipe.connection->handle, pipe.endpoint, bytes, length, transferred, LibusbTimeout(timeoutMs));
    if (error == 0)
        return true;
    // An input/output error can mean that the device was unplugged. If it is no longer listed, the
    // code becomes that of an invalid handle, which callers can tell from an ordinary failure.
    if (error == LIBUSB_ERROR_IO && !stillListed(*pipe.connection))
        return fail(kErrorInvalidHandle);
    return fail(SystemErrorCode(error));
}

bool LibusbDriver::write(Handle handle, const std::uint8_t *bytes, std::uint32_t count, std::uint32_t *sent,
                         std::uint32_t timeoutMs)
{
    const auto pipe = m_pipes.find(handle);
    // The endpoint's direction bit is tested, so a read pipe is refused here like an unknown
    // handle; read() does the reverse.
    if (pipe == m_pipes.end() || (pipe->second.endpoint & LIBUSB_ENDPOINT_IN))
        return fail(kErrorInvalidHandle);
    // Keeps the copy below within its buffer: 64 bytes pass, 65 are refused.
    if (count > static_cast<std::uint32_t>(kPacketSize))
        return fail(kErrorInvalidParameter);
    std::array<std::uint8_t, kPacketSize> copy{}; // libusb takes a writable buffer
    std::copy_n(bytes, count, copy.begin());
    int transferred = 0;
    const bool ok = transfer(pipe->second, copy.data(), static_cast<int>(count), &transferred, timeoutMs);
    // Reported after a failed transfer too, since part of the data may have gone out.
    if (sent)
        *sent = static_cast<std::uint32_t>(transferred);
    return ok;
}

bool LibusbDriver::read(Handle handle, std::uint8_t *buffer, std::uint32_t expected, std::uint32_t *received,
                        std::uint32_t timeoutMs)
{
    if (received)
        *received = 0;
    const auto pipe = m_pipes.find(handle);
    if (pipe == m_pipes.end() || !(pipe->second.endpoint & LIBUSB_ENDPOINT_IN))
        return fail(kErrorInvalidHandle);
    // Returns without a transfer, which would otherwise wait for a packet until the time-out.
    if (expected == 0)
        return true;
    std::array<std::uint8_t, kPacketSize> packet{};
    int transferred = 0;
    const bool ok = transfer(pipe->second, packet.data(), kPacketSize, &transferred, timeoutMs);
    // With 11 bytes expected and 64 received, 11 are copied and 64 are reported, so the caller can
    // notice the excess. Bytes that came before a failure are copied as well.
    std::copy_n(packet.begin(), std::min<std::uint32_t>(expected, transferred), buffer);
    if (received)
        *received = static_cast<std::uint32_t>(transferred);
    return ok;
}

void LibusbDriver::close(Handle handle)
{
    // Closes the device if this was its last pipe; only then has its weak entry expired, so the
    // sweep must follow. An unknown handle changes nothing.
    m_pipes.erase(handle);
    std::erase_if(m_connections, [](const auto &entry) { return entry.second.expired(); });
}

} // namespace pelu
