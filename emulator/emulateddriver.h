#pragma once

#include "deviceport.h"
#include "usbdriver.h"

#include <QList>
#include <QString>
#include <map>

namespace pelu::emulator {

// The USB driver backed by the device model: one emulated device, instance 0, with the faults that
// tests inject. Keeps the device's state in a file when given one, written whenever the last pipe
// closes and when the driver ends.
class EmulatedDriver : public UsbDriver
{
public:
    explicit EmulatedDriver(const QString &stateFile = {});
    EmulatedDriver(const EmulatedDriver &) = delete;
    EmulatedDriver &operator=(const EmulatedDriver &) = delete;

    DeviceModel &device() { return m_port.device(); }
    DevicePort &port() { return m_port; }

    // The device is pulled out now (open pipes become invalid, access ends) or after it has taken
    // and answered this many more frames.
    void unplug();
    void unplugAfterFrames(int frames) { m_port.unplugAfterFrames(frames); }
    void plugIn() { m_plugged = true; }

    // The answer to the frame after skipFrames more frames goes wrong in the given way. A stalled
    // answer fails the receive with error 121 at once, without waiting out the time-out.
    void faultAnswer(const AnswerFault &fault, int skipFrames = 0) { m_port.faultAnswer(fault, skipFrames); }

    using Exchange = DevicePort::Exchange;
    const QList<Exchange> &traffic() const { return m_port.traffic(); }
    QList<QByteArray> receivedFrames() const { return m_port.receivedFrames(); }
    void clearTraffic() { m_port.clearTraffic(); }
    int openPipeCount() const { return static_cast<int>(m_pipes.size()); }
    // Why the state file was not used, empty when it was (or none was given).
    const QString &stateFileError() const { return m_port.stateFileError(); }

    int deviceCount(const char *selector) override;
    [[nodiscard]] Handle open(int instance, const char *selector, const char *endpoint, int direction) override;
    [[nodiscard]] bool write(Handle handle, const std::uint8_t *bytes, std::uint32_t count, std::uint32_t *sent,
                             std::uint32_t timeoutMs) override;
    [[nodiscard]] bool read(Handle handle, std::uint8_t *buffer, std::uint32_t expected, std::uint32_t *received,
                            std::uint32_t timeoutMs) override;
    void close(Handle handle) override;
    std::uint32_t lastError() const override { return m_lastError; }

private:
    bool isDevice(const char *selector) const;
    bool pipeIs(Handle handle, int direction) const;
    bool fail(std::uint32_t code);

    DevicePort m_port;
    bool m_plugged = true;
    std::map<Handle, int> m_pipes; // handle -> direction
    Handle m_nextHandle = 1;
    std::uint32_t m_lastError = 0;
};

} // namespace pelu::emulator
