#pragma once

#include <cstdint>

namespace pelu {

// The device selector and the endpoint name every call site passes.
inline constexpr char kDeviceSelector[] = "vid_04d8&pid_9789";
inline constexpr char kDeviceEndpoint[] = "\\MCHP_EP1";

// The five operations of the USB driver library and its last error code. One driver, chosen at start,
// serves the whole program through its DeviceLink; backends talk to real devices or to the emulator.
class UsbDriver
{
public:
    using Handle = std::intptr_t;
    static constexpr Handle kInvalidHandle = -1;

    enum Direction : int { HostToDevice = 0, DeviceToHost = 1 };

    // Error codes the program relies on; other failures report codes of their own.
    static constexpr std::uint32_t kErrorInvalidHandle = 6;
    static constexpr std::uint32_t kErrorTimeout = 121;

    virtual ~UsbDriver() = default;

    // Number of attached devices that the selector names; 0 when none (or no USB at all).
    virtual int deviceCount(const char *selector) = 0;
    // A pipe to an endpoint of device number instance; kInvalidHandle on failure.
    [[nodiscard]] virtual Handle open(int instance, const char *selector, const char *endpoint, int direction) = 0;
    // Sends count bytes; true on success.
    [[nodiscard]] virtual bool write(Handle handle, const std::uint8_t *bytes, std::uint32_t count, std::uint32_t *sent,
                                     std::uint32_t timeoutMs) = 0;
    // Receives up to expected bytes into buffer (never more) and reports how many came, which may be more
    // than expected; true on success. An expected count of 0 succeeds at once.
    [[nodiscard]] virtual bool read(Handle handle, std::uint8_t *buffer, std::uint32_t expected,
                                    std::uint32_t *received, std::uint32_t timeoutMs) = 0;
    virtual void close(Handle handle) = 0;
    // The error code of the last failed operation.
    virtual std::uint32_t lastError() const = 0;
};

} // namespace pelu
