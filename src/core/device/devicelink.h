#pragma once

#include "devicemessage.h"
#include "usbdriver.h"

#include <array>
#include <cstdint>
#include <functional>

namespace pelu {

// Requests and answers are built in buffers of this size; a command sends or expects a part of it.
inline constexpr int kFrameSize = 65;
using Frame = std::array<std::uint8_t, kFrameSize>;

// The program's link to the controller: the USB driver, the one pipe pair and the password prompt.
// Made once at start and passed to whoever talks to the device.
class DeviceLink
{
public:
    explicit DeviceLink(UsbDriver &driver); // not owned
    ~DeviceLink();
    DeviceLink(const DeviceLink &) = delete;
    DeviceLink &operator=(const DeviceLink &) = delete;

    UsbDriver &driver() const { return m_driver; }

    // Closes first, then opens both pipes to the device; tells "SndRcv: Pipe Error!" when one fails
    // (a pipe that did open stays open until the next ClosePipes).
    [[nodiscard]] bool OpenPipes(int instance = 0);
    // The same without the message: the key capture says so in its own words.
    [[nodiscard]] bool TryOpenPipes(int instance = 0);
    // Closes both pipes; harmless when they are closed.
    void ClosePipes();
    // True when a device is attached; otherwise tells that none is and gives false.
    [[nodiscard]] bool DevicePresent();

    // One exchange: sends sendLength bytes of a copy of request, then receives answerLength bytes
    // (in: expected, out: received). Tells its own messages on failure; never retries.
    [[nodiscard]] bool SendReceive(const Frame &request, int sendLength, Frame &answer, int &answerLength,
                                   int sendTimeoutMs, int receiveTimeoutMs);

    // The pipe pair; UsbDriver::kInvalidHandle when closed.
    UsbDriver::Handle WritePipe() const { return m_writePipe; }
    UsbDriver::Handle ReadPipe() const { return m_readPipe; }

    // The password prompt the connection window installs; RequestAccess shows it (without waiting)
    // when the device asks for its password. An empty prompt shows nothing.
    void setPasswordPrompt(std::function<void()> prompt);
    void showPasswordPrompt() const;

    // Where the messages of the link and of the device work over it go; nowhere until one is set.
    void setMessages(DeviceMessages messages);
    const DeviceMessages &messages() const { return m_messages; }
    void tell(DeviceMessage::Kind kind, const QString &text) const;
    void beep() const { tell(DeviceMessage::Kind::Beep, {}); }

    // The fixed waits of long device work between its steps. By default the calling thread sleeps;
    // tests and benchmarks put in their own so that they do not wait.
    void setPause(std::function<void(int milliseconds)> pause);
    void pause(int milliseconds) const;
    // For a caller that waits in its own way (a timer): how long to wait for a pause; a pause put in
    // by a test or benchmark takes it and leaves nothing to wait. No pause is nothing to wait.
    [[nodiscard]] int waitFor(int milliseconds) const;

private:
    void closePipe(UsbDriver::Handle &pipe);
    // After a failed send or receive: a handle that is no longer valid closes the pipes silently, any
    // other error is told with its code.
    void HandleUsbError();

    UsbDriver &m_driver;
    UsbDriver::Handle m_writePipe = UsbDriver::kInvalidHandle;
    UsbDriver::Handle m_readPipe = UsbDriver::kInvalidHandle;
    std::function<void()> m_passwordPrompt;
    DeviceMessages m_messages;
    std::function<void(int)> m_pause;
};

// Closes the link's pipes when it goes out of scope: a device operation that opens them closes them
// again on every path.
class PipesClosedAtEnd
{
public:
    explicit PipesClosedAtEnd(DeviceLink &link) : m_link(link) {}
    PipesClosedAtEnd(const PipesClosedAtEnd &) = delete;
    PipesClosedAtEnd &operator=(const PipesClosedAtEnd &) = delete;
    ~PipesClosedAtEnd() { m_link.ClosePipes(); }

private:
    DeviceLink &m_link;
};

} // namespace pelu
