#pragma once

#include "usbdriver.h"

#include <array>
#include <cstdint>

namespace pelu {

// Requests and answers are built in buffers of this size; a command sends or expects a part of it.
inline constexpr int kFrameSize = 65;
using Frame = std::array<std::uint8_t, kFrameSize>;

// The program's one pipe pair; UsbDriver::kInvalidHandle when closed. The key capture of the keys
// register opens and closes the same pair itself.
UsbDriver::Handle &WritePipe();
UsbDriver::Handle &ReadPipe();

// Closes first, then opens both pipes to the device; shows "SndRcv: Pipe Error!" when one fails
// (a pipe that did open stays open until the next ClosePipes).
bool OpenPipes(int instance);
// Closes both pipes; harmless when they are closed.
void ClosePipes();
// True when a device is attached; otherwise shows that none is and gives false.
bool DevicePresent();

// One exchange: sends sendLength bytes of a copy of request, then receives answerLength bytes
// (in: expected, out: received). Shows its own messages on failure; never retries.
bool SendReceive(const Frame &request, int sendLength, Frame &answer, int &answerLength, int sendTimeoutMs,
                 int receiveTimeoutMs);

} // namespace pelu
