#pragma once

#include "devicemodel.h"
#include "usbdriver.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <map>
#include <optional>

namespace pelu::emulator {

// How the next answer goes wrong.
struct AnswerFault
{
    enum Kind { WrongEcho, Shorter, Longer, Replaced, Stalled };
    Kind kind = Stalled;
    int amount = 0;    // the echo byte, or how many bytes fewer or more
    QByteArray answer; // the whole answer for Replaced

    static AnswerFault wrongEcho(std::uint8_t echo) { return {WrongEcho, echo, {}}; }
    static AnswerFault shorter(int bytes) { return {Shorter, bytes, {}}; }
    static AnswerFault longer(int bytes) { return {Longer, bytes, {}}; }
    static AnswerFault replacedBy(const QByteArray &answer) { return {Replaced, 0, answer}; }
    static AnswerFault stalled() { return {Stalled, 0, {}}; }
};

// The USB driver backed by the device model: one emulated device, instance 0, with the faults that
// tests inject. Keeps the device's state in a file when given one, written whenever the last pipe
// closes and when the driver ends.
class EmulatedDriver : public UsbDriver
{
public:
    explicit EmulatedDriver(const QString &stateFile = {});
    ~EmulatedDriver() override;
    EmulatedDriver(const EmulatedDriver &) = delete;
    EmulatedDriver &operator=(const EmulatedDriver &) = delete;

    DeviceModel &device() { return m_device; }

    // The device is pulled out now (open pipes become invalid, access ends) or after it has taken
    // and answered this many more frames.
    void unplug();
    void unplugAfterFrames(int frames);
    void plugIn() { m_plugged = true; }

    // The answer to the frame after skipFrames more frames goes wrong in the given way.
    void faultAnswer(const AnswerFault &fault, int skipFrames = 0);

    // One frame the device took, as sent, with the time-outs and the answer length the host asked for.
    struct Exchange
    {
        QByteArray frame;
        std::uint32_t sendTimeoutMs = 0;
        std::uint32_t expected = 0;
        std::uint32_t receiveTimeoutMs = 0;
    };
    const QList<Exchange> &traffic() const { return m_traffic; }
    QList<QByteArray> receivedFrames() const;
    void clearTraffic() { m_traffic.clear(); }
    int openPipeCount() const { return static_cast<int>(m_pipes.size()); }
    // Why the state file was not used, empty when it was (or none was given).
    const QString &stateFileError() const { return m_stateFileError; }

    int deviceCount(const char *selector) override;
    Handle open(int instance, const char *selector, const char *endpoint, int direction) override;
    bool write(Handle handle, const std::uint8_t *bytes, std::uint32_t count, std::uint32_t *sent,
               std::uint32_t timeoutMs) override;
    bool read(Handle handle, std::uint8_t *buffer, std::uint32_t expected, std::uint32_t *received,
              std::uint32_t timeoutMs) override;
    void close(Handle handle) override;
    std::uint32_t lastError() const override { return m_lastError; }

private:
    bool isDevice(const char *selector) const;
    bool pipeIs(Handle handle, int direction) const;
    QByteArray withFault(QByteArray answer);
    void saveState();
    bool fail(std::uint32_t code);

    DeviceModel m_device;
    QString m_stateFile;
    QString m_stateFileError;
    bool m_plugged = true;
    int m_framesBeforeUnplug = -1;
    std::map<Handle, int> m_pipes; // handle -> direction
    Handle m_nextHandle = 1;
    std::optional<QByteArray> m_pendingAnswer;
    std::multimap<qint64, AnswerFault> m_faults; // by the number of the frame they hit
    qint64 m_frameCount = 0;
    QList<Exchange> m_traffic;
    std::uint32_t m_lastError = 0;
};

} // namespace pelu::emulator
