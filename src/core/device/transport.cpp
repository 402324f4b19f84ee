/*
 * Runs request and answer exchanges with the device over one pair of pipes kept for the whole
 * program. OpenPipes must succeed before SendReceive, which writes the request, reads the answer
 * and compares its length with the expected one. Failures are shown to the user here, and callers
 * get only false. A lost device also closes the pair, so the pipes must be opened again before the
 * next exchange.
 */
#include "transport.h"

#include "dialogs.h"

#include <algorithm>

namespace pelu {

namespace {

UsbDriver::Handle g_writePipe = UsbDriver::kInvalidHandle;
UsbDriver::Handle g_readPipe = UsbDriver::kInvalidHandle;

void closePipe(UsbDriver::Handle &pipe)
{
    if (pipe != UsbDriver::kInvalidHandle)
        usbDriver().close(pipe);
    // The reset makes a second close do nothing.
    pipe = UsbDriver::kInvalidHandle;
}

// After a failed send or receive: a handle that is no longer valid closes the pipes silently, any
// other error is shown with its code.
void HandleUsbError()
{
    const std::uint32_t code = usbDriver().lastError();
    if (code == UsbDriver::kErrorInvalidHandle)
        ClosePipes();
    else
        dialogs().plain(QStringLiteral("Error Code :") + QString::number(code));
}

} // namespace

UsbDriver::Handle &WritePipe()
{
    return g_writePipe;
}
UsbDriver::Handle &ReadPipe()
{
    return g_readPipe;
}

bool OpenPipes(int instance)
{
    ClosePipes();
    UsbDriver &driver = usbDriver();
    // Both opens are tried before either result is checked.
    g_writePipe = driver.open(instance, kDeviceSelector, kDeviceEndpoint, UsbDriver::HostToDevice);
    g_readPipe = driver.open(instance, kDeviceSelector, kDeviceEndpoint, UsbDriver::DeviceToHost);
    if (g_writePipe == UsbDriver::kInvalidHandle || g_readPipe == UsbDriver::kInvalidHandle) {
        dialogs().error(QStringLiteral("SndRcv: Pipe Error!"));
        return false;
    }
    return true;
}

void ClosePipes()
{
    closePipe(g_writePipe);
    closePipe(g_readPipe);
}

bool DevicePresent()
{
    if (usbDriver().deviceCount(kDeviceSelector) == 0) {
        dialogs().error(QStringLiteral("Uredjaj nije prikljucen na racunar!"));
        return false;
    }
    return true;
}

bool SendReceive(const Frame &request, int sendLength, Frame &answer, int &answerLength, int sendTimeoutMs,
                 int receiveTimeoutMs)
{
    const Frame copy = request;
    // Limits counts to the buffer: -5 becomes 0 and 70 becomes 65.
    const auto toCount = [](int n) { return static_cast<std::uint32_t>(std::clamp(n, 0, kFrameSize)); };
    const auto toTimeout = [](int ms) { return static_cast<std::uint32_t>(std::max(ms, 0)); };
    // Taken now because answerLength is overwritten with the received count below.
    const std::uint32_t expected = toCount(answerLength);
    UsbDriver &driver = usbDriver();

    std::uint32_t sent = 0;
    if (!driver.write(g_writePipe, copy.data(), toCount(sendLength), &sent, toTimeout(sendTimeoutMs))) {
        dialogs().plain(QStringLiteral("SndRcv: SendDelay Error!"));
        // Comes after the general message, so a lost device shows just that one and other errors
        // add their code.
        HandleUsbError();
        return false;
    }

    std::uint32_t received = 0;
    const bool readOk = driver.read(g_readPipe, answer.data(), expected, &received, toTimeout(receiveTimeoutMs));
    // Set before the checks, so the caller learns how much came even when the read failed.
    answerLength = static_cast<int>(std::min<std::uint32_t>(received, 0x7FFFFFFF));
    if (!readOk) {
        dialogs().plain(QStringLiteral("SndRcv: ReceiveDelay Error!"));
        HandleUsbError();
        return false;
    }
    // Refuses short and long answers alike: with 11 expected, both 10 and 64 fail.
    if (received != expected) {
        dialogs().plain(QStringLiteral("SndRcv: Incorrect Receive Length Error!"));
        return false;
    }
    return true;
}

} // namespace pelu
