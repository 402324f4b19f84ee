#pragma once

#include "usbaddress.h"
#include "usbdriver.h"

#include <map>
#include <memory>

struct libusb_context;
struct libusb_device;

namespace pelu {

// The driver for real devices, on libusb-1.0. Both pipes of a device share one open handle with
// interface 0 claimed; each pipe uses bulk or interrupt transfers as its endpoint descriptor says.
// Error codes: 6 for a closed or unknown handle and a device that has gone, 121 for a time-out,
// 5 when access is denied, 2 when no device matches, 31 for other failures.
class LibusbDriver : public UsbDriver
{
public:
    LibusbDriver();
    ~LibusbDriver() override;
    LibusbDriver(const LibusbDriver &) = delete;
    LibusbDriver &operator=(const LibusbDriver &) = delete;

    int deviceCount(const char *selector) override;
    [[nodiscard]] Handle open(int instance, const char *selector, const char *endpoint, int direction) override;
    [[nodiscard]] bool write(Handle handle, const std::uint8_t *bytes, std::uint32_t count, std::uint32_t *sent,
                             std::uint32_t timeoutMs) override;
    [[nodiscard]] bool read(Handle handle, std::uint8_t *buffer, std::uint32_t expected, std::uint32_t *received,
                            std::uint32_t timeoutMs) override;
    void close(Handle handle) override;
    std::uint32_t lastError() const override { return m_lastError; }

private:
    struct Connection;
    struct Pipe
    {
        std::shared_ptr<Connection> connection;
        std::uint8_t endpoint = 0;
        bool interrupt = false;
    };

    libusb_device *findDevice(const UsbDeviceIds &ids, int instance);
    std::shared_ptr<Connection> connect(libusb_device *device);
    [[nodiscard]] bool stillListed(const Connection &connection);
    [[nodiscard]] bool transfer(const Pipe &pipe, std::uint8_t *bytes, int length, int *transferred,
                                std::uint32_t timeoutMs);
    bool fail(std::uint32_t code);

    libusb_context *m_context = nullptr;
    std::map<Handle, Pipe> m_pipes;
    std::map<std::pair<int, int>, std::weak_ptr<Connection>> m_connections; // by bus and address
    Handle m_nextHandle = 1;
    std::uint32_t m_lastError = 0;
};

} // namespace pelu
