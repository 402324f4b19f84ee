/*
 * Carries one request and its answer over a pair of USB pipes and reports failures through a
 * message callback. The pipes must be open before SendReceive; they close on ClosePipes, on a
 * failed exchange whose handle proves invalid, or at destruction. Prompt, messages and pause are
 * replaceable callbacks: while unset, the first two do nothing and the pause is a plain sleep.
 */
#include "devicelink.h"

#include <QThread>
#include <algorithm>

namespace pelu {

DeviceLink::DeviceLink(UsbDriver &driver) : m_driver(driver) {}

void DeviceLink::setMessages(DeviceMessages messages)
{
    m_messages = std::move(messages);
}

void DeviceLink::tell(DeviceMessage::Kind kind, const QString &text) const
{
    if (m_messages)
        m_messages({kind, text});
}

DeviceLink::~DeviceLink()
{
    ClosePipes();
}

// Resetting the handle through the reference makes a second close do nothing, so the destructor,
// the scope guard and TryOpenPipes can close without asking first.
void DeviceLink::closePipe(UsbDriver::Handle &pipe)
{
    if (pipe != UsbDriver::kInvalidHandle)
        m_driver.close(pipe);
    pipe = UsbDriver::kInvalidHandle;
}

void DeviceLink::HandleUsbError()
{
    const std::uint32_t code = m_driver.lastError();
    // Both handles are reset here, so the next exchange needs OpenPipes first.
    if (code == UsbDriver::kErrorInvalidHandle)
        ClosePipes();
    else
        tell(DeviceMessage::Kind::Plain, QStringLiteral("Error Code :") + QString::number(code));
}

bool DeviceLink::OpenPipes(int instance)
{
    if (!TryOpenPipes(instance)) {
        tell(DeviceMessage::Kind::Error, QStringLiteral("SndRcv: Pipe Error!"));
        return false;
    }
    return true;
}

bool DeviceLink::TryOpenPipes(int instance)
{
    // Closing first keeps open handles from being overwritten and lost. The read pipe is tried
    // even when the write pipe failed.
    ClosePipes();
    m_writePipe = m_driver.open(instance, kDeviceSelector, kDeviceEndpoint, UsbDriver::HostToDevice);
    m_readPipe = m_driver.open(instance, kDeviceSelector, kDeviceEndpoint, UsbDriver::DeviceToHost);
    return m_writePipe != UsbDriver::kInvalidHandle && m_readPipe != UsbDriver::kInvalidHandle;
}

void DeviceLink::ClosePipes()
{
    closePipe(m_writePipe);
    closePipe(m_readPipe);
}

bool DeviceLink::DevicePresent()
{
    if (m_driver.deviceCount(kDeviceSelector) == 0) {
        tell(DeviceMessage::Kind::Error, QStringLiteral("Uredjaj nije prikljucen na racunar!"));
        return false;
    }
    return true;
}

bool DeviceLink::SendReceive(const Frame &request, int sendLength, Frame &answer, int &answerLength, int sendTimeoutMs,
                             int receiveTimeoutMs)
{
    const Frame copy = request;
    // Lengths are held to 0..65, so 70 becomes 65 and the driver is not asked to go past the frame
    // buffers. The expected count is taken before answerLength is overwritten with the received
    // one.
    const auto toCount = [](int n) { return static_cast<std::uint32_t>(std::clamp(n, 0, kFrameSize)); };
    const auto toTimeout = [](int ms) { return static_cast<std::uint32_t>(std::max(ms, 0)); };
    const std::uint32_t expected = toCount(answerLength);

    std::uint32_t sent = 0;
    if (!m_driver.write(m_writePipe, copy.data(), toCount(sendLength), &sent, toTimeout(sendTimeoutMs))) {
        tell(DeviceMessage::Kind::Plain, QStringLiteral("SndRcv: SendDelay Error!"));
        HandleUsbError();
        return false;
    }

    std::uint32_t received = 0;
    const bool readOk = m_driver.read(m_readPipe, answer.data(), expected, &received, toTimeout(receiveTimeoutMs));
    answerLength = static_cast<int>(std::min<std::uint32_t>(received, 0x7FFFFFFF));
    if (!readOk) {
        tell(DeviceMessage::Kind::Plain, QStringLiteral("SndRcv: ReceiveDelay Error!"));
        HandleUsbError();
        return false;
    }
    // A short answer is a failure although the read itself succeeded, so no driver error is looked
    // up.
    if (received != expected) {
        tell(DeviceMessage::Kind::Plain, QStringLiteral("SndRcv: Incorrect Receive Length Error!"));
        return false;
    }
    return true;
}

void DeviceLink::setPasswordPrompt(std::function<void()> prompt)
{
    m_passwordPrompt = std::move(prompt);
}

void DeviceLink::showPasswordPrompt() const
{
    if (m_passwordPrompt)
        m_passwordPrompt();
}

void DeviceLink::setPause(std::function<void(int)> pause)
{
    m_pause = std::move(pause);
}

void DeviceLink::pause(int milliseconds) const
{
    QThread::msleep(static_cast<unsigned long>(waitFor(milliseconds)));
}

// For 50 with no pause installed it returns 50, still to be waited by the caller; an installed
// pause is run here and 0 returned, so pause() does not wait a second time.
int DeviceLink::waitFor(int milliseconds) const
{
    if (milliseconds <= 0)
        return 0;
    if (!m_pause)
        return milliseconds;
    m_pause(milliseconds);
    return 0;
}

} // namespace pelu
