/*
 * Carries frames between the link and the device model, and keeps the one reply that waits to be
 * fetched. receive() records a frame, runs it through the model and any planned faults, and stores
 * the outcome for reply(). Faults are keyed by frame number, so m_frameCount ties the two
 * together. The device's state is loaded at construction and saved on power loss and destruction.
 */
#include "deviceport.h"

#include "statefile.h"

#include <QFileInfo>
#include <algorithm>

namespace pelu::emulator {

namespace {

constexpr int kMaxFrame = 65;
// The record of received frames is for tests; a long demo run keeps only the latest.
constexpr qsizetype kMaxRecordedFrames = 4096;

} // namespace

DevicePort::DevicePort(const QString &stateFile) : m_stateFile(stateFile)
{
    // A path with no file yet is not an error, so later changes can still be saved to it.
    if (m_stateFile.isEmpty() || !QFileInfo::exists(m_stateFile))
        return;
    DeviceState state;
    if (LoadDeviceState(m_stateFile, state, m_stateFileError))
        m_device.setState(state);
}

DevicePort::~DevicePort()
{
    saveState();
}

void DevicePort::saveState()
{
    // A state file that did not load is left as it is.
    if (!m_device.takeChanged() || m_stateFile.isEmpty() || !m_stateFileError.isEmpty())
        return;
    QString error;
    if (!SaveDeviceState(m_stateFile, m_device.state(), error))
        m_stateFileError = error;
}

void DevicePort::unplugAfterFrames(int frames)
{
    // 0 makes the next receive() fail, and later ones too, until powerDown() sets -1, which means
    // no limit.
    m_framesBeforeUnplug = std::max(frames, 0);
}

void DevicePort::faultAnswer(const AnswerFault &fault, int skipFrames)
{
    // m_frameCount is the number of the next frame: after 10 frames, a skip of 2 plans the fault
    // for number 12, the third from now.
    m_faults.emplace(m_frameCount + std::max(skipFrames, 0), fault);
}

void DevicePort::powerDown()
{
    m_framesBeforeUnplug = -1;
    m_reply = {};
    m_device.powerDown();
    saveState();
}

// The model has already handled the frame, so what it stored stays stored even when the fault
// loses the answer. Several faults on one frame act in turn on the same answer.
Reply DevicePort::withFault(QByteArray answer)
{
    Reply reply{Reply::Answer, {}};
    const auto hit = m_faults.equal_range(m_frameCount);
    for (auto it = hit.first; it != hit.second; ++it) {
        const AnswerFault &fault = it->second;
        switch (fault.kind) {
        case AnswerFault::WrongEcho:
            // A frame without an answer gets one byte here, so that there is an echo to falsify.
            if (answer.isEmpty())
                answer.resize(1);
            answer[0] = static_cast<char>(fault.amount);
            break;
        case AnswerFault::Shorter:
            answer.chop(fault.amount);
            break;
        case AnswerFault::Longer:
            answer.append(fault.amount, '\0');
            break;
        case AnswerFault::Replaced:
            answer = fault.answer;
            break;
        case AnswerFault::Stalled:
            answer.clear();
            break;
        case AnswerFault::Halted:
            reply.kind = Reply::Halt;
            break;
        case AnswerFault::Unplugged:
            reply.kind = Reply::Gone;
            break;
        }
    }
    // Must follow the loop, which still refers to these entries.
    m_faults.erase(hit.first, hit.second);
    if (reply.kind == Reply::Answer && answer.isEmpty())
        reply.kind = Reply::Nothing;
    if (reply.kind == Reply::Answer)
        reply.answer = std::move(answer);
    return reply;
}

bool DevicePort::receive(const std::uint8_t *bytes, std::uint32_t count, std::uint32_t timeoutMs)
{
    if (m_framesBeforeUnplug == 0)
        return false;
    if (m_framesBeforeUnplug > 0)
        --m_framesBeforeUnplug;

    const int length = static_cast<int>(std::min<std::uint32_t>(count, kMaxFrame));
    // Dropping the older half at once keeps the removal rare.
    if (m_traffic.size() >= kMaxRecordedFrames)
        m_traffic.remove(0, kMaxRecordedFrames / 2);
    m_traffic.append({QByteArray(reinterpret_cast<const char *>(bytes), length), timeoutMs});
    // A frame that brings no answer leaves none waiting from before.
    m_reply = withFault(m_device.answer(bytes, length));
    // Counted after withFault(), which looks up faults by this frame's own number.
    ++m_frameCount;
    return true;
}

Reply DevicePort::reply()
{
    Reply reply = m_reply;
    // An answer or a halt is handed over once; the other kinds stay for repeated calls until the
    // next frame or power loss.
    if (reply.kind == Reply::Answer || reply.kind == Reply::Halt)
        m_reply = {};
    return reply;
}

void DevicePort::noteRead(std::uint32_t expected, std::uint32_t timeoutMs)
{
    if (m_traffic.isEmpty())
        return;
    // Belongs to the latest frame; a second read after the same frame overwrites the first one's
    // figures.
    m_traffic.last().expected = expected;
    m_traffic.last().receiveTimeoutMs = timeoutMs;
}

QList<QByteArray> DevicePort::receivedFrames() const
{
    QList<QByteArray> frames;
    frames.reserve(m_traffic.size());
    for (const Exchange &exchange : m_traffic)
        frames.append(exchange.frame);
    return frames;
}

} // namespace pelu::emulator
