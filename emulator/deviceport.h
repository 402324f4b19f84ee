#pragma once

#include "devicemodel.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <map>
#include <optional>

namespace pelu::emulator {

// How the next answer goes wrong.
struct AnswerFault
{
    enum Kind { WrongEcho, Shorter, Longer, Replaced, Stalled, Halted, Unplugged };
    Kind kind = Stalled;
    int amount = 0;    // the echo byte, or how many bytes fewer or more
    QByteArray answer; // the whole answer for Replaced

    static AnswerFault wrongEcho(std::uint8_t echo) { return {WrongEcho, echo, {}}; }
    static AnswerFault shorter(int bytes) { return {Shorter, bytes, {}}; }
    static AnswerFault longer(int bytes) { return {Longer, bytes, {}}; }
    static AnswerFault replacedBy(const QByteArray &answer) { return {Replaced, 0, answer}; }
    // The answer never comes.
    static AnswerFault stalled() { return {Stalled, 0, {}}; }
    // The device stalls its IN endpoint instead of answering (a pipe error on the host).
    static AnswerFault halted() { return {Halted, 0, {}}; }
    // The device is pulled out after it took the frame, while the host waits for the answer.
    static AnswerFault unplugged() { return {Unplugged, 0, {}}; }
};

// What the device offers at its IN endpoint after a frame.
struct Reply
{
    enum Kind { Nothing, Answer, Halt, Gone };
    Kind kind = Nothing;
    QByteArray answer;
};

// The device's side of its two endpoints: the host's frames go to the device model, its answers
// wait for the host's read, with the faults tests inject on the way. Keeps the device's memory in a
// state file when given one. The emulated driver and the USB device handler both serve through it;
// it is not thread-safe, its owner serialises the calls.
class DevicePort
{
public:
    explicit DevicePort(const QString &stateFile = {});
    ~DevicePort();
    DevicePort(const DevicePort &) = delete;
    DevicePort &operator=(const DevicePort &) = delete;

    DeviceModel &device() { return m_device; }
    const DeviceModel &device() const { return m_device; }

    // The device goes away after it has taken and answered this many more frames.
    void unplugAfterFrames(int frames);
    // How many frames it still takes before it goes; -1 when it stays.
    int framesBeforeUnplug() const { return m_framesBeforeUnplug; }
    // The answer to the frame after skipFrames more frames goes wrong in the given way.
    void faultAnswer(const AnswerFault &fault, int skipFrames = 0);

    // A frame from the host; false when the device has gone away before it (see unplugAfterFrames).
    [[nodiscard]] bool receive(const std::uint8_t *bytes, std::uint32_t count, std::uint32_t timeoutMs);
    // What the device sends for the host's read now; an answer is sent once.
    Reply reply();
    // The host's read of the last frame's answer, for the record.
    void noteRead(std::uint32_t expected, std::uint32_t timeoutMs);
    // Power loss: the unread answer and the open access are lost; the memory is saved.
    void powerDown();
    // Writes the state file when something changed since the last save.
    void saveState();

    // One frame the device took, as sent, with the time-outs and the answer length the host asked for
    // (those stay 0 where the host's transfers do not tell them).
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
    // How many frames the device has taken since it was made.
    qint64 frameCount() const { return m_frameCount; }
    // Why the state file was not used, empty when it was (or none was given).
    const QString &stateFileError() const { return m_stateFileError; }

private:
    Reply withFault(QByteArray answer);

    DeviceModel m_device;
    QString m_stateFile;
    QString m_stateFileError;
    int m_framesBeforeUnplug = -1;
    Reply m_reply;
    std::multimap<qint64, AnswerFault> m_faults; // by the number of the frame they hit
    qint64 m_frameCount = 0;
    QList<Exchange> m_traffic;
};

} // namespace pelu::emulator
