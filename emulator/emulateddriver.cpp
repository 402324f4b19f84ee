#include "emulateddriver.h"

#include "statefile.h"
#include "usbaddress.h"

#include <QFileInfo>
#include <algorithm>

namespace pelu::emulator {

namespace {

constexpr UsbDeviceIds kDeviceIds{0x04D8, 0x9789};
constexpr std::uint32_t kErrorFileNotFound = 2;
// The record of received frames is for tests; a long demo run keeps only the latest.
constexpr qsizetype kMaxRecordedFrames = 4096;

} // namespace

EmulatedDriver::EmulatedDriver(const QString &stateFile) : m_stateFile(stateFile)
{
    if (m_stateFile.isEmpty() || !QFileInfo::exists(m_stateFile))
        return;
    DeviceState state;
    if (LoadDeviceState(m_stateFile, state, m_stateFileError))
        m_device.setState(state);
}

EmulatedDriver::~EmulatedDriver()
{
    saveState();
}

void EmulatedDriver::saveState()
{
    // A state file that did not load is left as it is.
    if (!m_device.takeChanged() || m_stateFile.isEmpty() || !m_stateFileError.isEmpty())
        return;
    QString error;
    if (!SaveDeviceState(m_stateFile, m_device.state(), error))
        m_stateFileError = error;
}

bool EmulatedDriver::fail(std::uint32_t code)
{
    m_lastError = code;
    return false;
}

void EmulatedDriver::unplug()
{
    m_plugged = false;
    m_framesBeforeUnplug = -1;
    m_pendingAnswer.reset();
    m_pipes.clear(); // pipes of a device that went stay invalid after it comes back
    m_device.powerDown();
    saveState();
}

void EmulatedDriver::unplugAfterFrames(int frames)
{
    m_framesBeforeUnplug = std::max(frames, 0);
}

void EmulatedDriver::faultAnswer(const AnswerFault &fault, int skipFrames)
{
    m_faults.emplace(m_frameCount + std::max(skipFrames, 0), fault);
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
    if (!m_plugged || instance != 0 || !isDevice(selector) ||
        EndpointAddress(endpoint, direction) != (direction == 0 ? 0x01 : 0x81)) {
        fail(kErrorFileNotFound);
        return kInvalidHandle;
    }
    const Handle handle = m_nextHandle++;
    m_pipes[handle] = direction;
    return handle;
}

QByteArray EmulatedDriver::withFault(QByteArray answer)
{
    const auto hit = m_faults.equal_range(m_frameCount);
    for (auto it = hit.first; it != hit.second; ++it) {
        const AnswerFault &fault = it->second;
        switch (fault.kind) {
        case AnswerFault::WrongEcho:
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
        }
    }
    m_faults.erase(hit.first, hit.second);
    return answer;
}

bool EmulatedDriver::write(Handle handle, const std::uint8_t *bytes, std::uint32_t count, std::uint32_t *sent,
                           std::uint32_t timeoutMs)
{
    if (sent)
        *sent = 0;
    if (m_framesBeforeUnplug == 0)
        unplug();
    if (!m_plugged || !pipeIs(handle, HostToDevice))
        return fail(kErrorInvalidHandle);
    if (m_framesBeforeUnplug > 0)
        --m_framesBeforeUnplug;

    const int length = static_cast<int>(std::min<std::uint32_t>(count, 65));
    if (m_traffic.size() >= kMaxRecordedFrames)
        m_traffic.remove(0, kMaxRecordedFrames / 2);
    m_traffic.append({QByteArray(reinterpret_cast<const char *>(bytes), length), timeoutMs});
    QByteArray answer = withFault(m_device.answer(bytes, length));
    ++m_frameCount;
    if (answer.isEmpty())
        m_pendingAnswer.reset();
    else
        m_pendingAnswer = std::move(answer);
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
    if (!m_traffic.isEmpty()) {
        m_traffic.last().expected = expected;
        m_traffic.last().receiveTimeoutMs = timeoutMs;
    }
    if (expected == 0)
        return true;
    if (!m_pendingAnswer)
        return fail(kErrorTimeout);
    const QByteArray answer = *std::exchange(m_pendingAnswer, std::nullopt);
    std::copy_n(answer.begin(), std::min<qsizetype>(expected, answer.size()), buffer);
    if (received)
        *received = static_cast<std::uint32_t>(answer.size());
    return true;
}

QList<QByteArray> EmulatedDriver::receivedFrames() const
{
    QList<QByteArray> frames;
    frames.reserve(m_traffic.size());
    for (const Exchange &exchange : m_traffic)
        frames.append(exchange.frame);
    return frames;
}

void EmulatedDriver::close(Handle handle)
{
    m_pipes.erase(handle);
    if (m_pipes.empty())
        saveState();
}

} // namespace pelu::emulator
