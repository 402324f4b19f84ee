/*
 * Answers the USB driver calls from a DevicePort instead of hardware. A caller opens one pipe per
 * direction, writes a frame, which the port hands to the device model, and then reads the waiting
 * answer. The pipe map decides which handles are valid, and every failure leaves its code for
 * lastError(). When the port reports the device gone, during a write or a read, the driver unplugs
 * itself.
 */
#include "emulateddriver.h"

#include "usbaddress.h"

#include <algorithm>

namespace pelu::emulator {

namespace {

constexpr UsbDeviceIds kDeviceIds{0x04D8, 0x9789};
constexpr std::uint32_t kErrorFileNotFound = 2;
constexpr std::uint32_t kErrorGeneralFailure = 31;

} // namespace

EmulatedDriver::EmulatedDriver(const QString &stateFile) : m_port(stateFile) {}

// Returns false so that callers can set the code and leave in one statement. A later success does
// not reset the code.
bool EmulatedDriver::fail(std::uint32_t code)
{
    m_lastError = code;
    return false;
}

void EmulatedDriver::unplug()
{
    m_plugged = false;
    m_pipes.clear(); // pipes of a device that went stay invalid after it comes back
    m_port.powerDown();
}

bool EmulatedDriver::isDevice(const char *selector) const
{
    return ParseDeviceSelector(selector) == kDeviceIds;
}

bool EmulatedDriver::pipeIs(Handle handle, int direction) const
{
    const auto pipe = m_pipes.find(handle);
    return pipe != m_pipes.end() && pipe->second == direction;
}

int EmulatedDriver::deviceCount(const char *selector)
{
    return m_plugged && isDevice(selector) ? 1 : 0;
}

UsbDriver::Handle EmulatedDriver::open(int instance, const char *selector, const char *endpoint, int direction)
{
    // Direction 0 must name endpoint address 0x01, any other direction 0x81.
    if (!m_plugged || instance != 0 || !isDevice(selector) ||
        EndpointAddress(endpoint, direction) != (direction == 0 ? 0x01 : 0x81)) {
        fail(kErrorFileNotFound);
        return kInvalidHandle;
    }
    // Numbers are not reused after a close, so a stale handle cannot match a newer pipe.
    const Handle handle = m_nextHandle++;
    m_pipes[handle] = direction;
    return handle;
}

bool EmulatedDriver::write(Handle handle, const std::uint8_t *bytes, std::uint32_t count, std::uint32_t *sent,
                           std::uint32_t timeoutMs)
{
    if (sent)
        *sent = 0;
    if (!m_plugged || !pipeIs(handle, HostToDevice))
        return fail(kErrorInvalidHandle);
    // A refused frame leaves sent at 0 and invalidates all open pipes.
    if (!m_port.receive(bytes, count, timeoutMs)) {
        unplug();
        return fail(kErrorInvalidHandle);
    }
    if (sent)
        *sent = count;
    return true;
}

bool EmulatedDriver::read(Handle handle, std::uint8_t *buffer, std::uint32_t expected, std::uint32_t *received,
                          std::uint32_t timeoutMs)
{
    if (received)
        *received = 0;
    if (!m_plugged || !pipeIs(handle, DeviceToHost))
        return fail(kErrorInvalidHandle);
    m_port.noteRead(expected, timeoutMs);
    // A read of zero bytes is recorded but does not fetch the reply, so a waiting answer stays for
    // the next read.
    if (expected == 0)
        return true;
    const Reply reply = m_port.reply();
    switch (reply.kind) {
    case Reply::Nothing:
        return fail(kErrorTimeout);
    case Reply::Halt:
        return fail(kErrorGeneralFailure);
    case Reply::Gone:
        unplug();
        return fail(kErrorInvalidHandle);
    case Reply::Answer:
        break;
    }
    // The copy stops at expected bytes, while received tells the answer's full size: with 8
    // expected and 10 answered, 8 are copied and 10 reported.
    std::copy_n(reply.answer.begin(), std::min<qsizetype>(expected, reply.answer.size()), buffer);
    if (received)
        *received = static_cast<std::uint32_t>(reply.answer.size());
    return true;
}

void EmulatedDriver::close(Handle handle)
{
    m_pipes.erase(handle);
    if (m_pipes.empty())
        m_port.saveState();
}

} // namespace pelu::emulator
