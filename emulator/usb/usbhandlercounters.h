#pragma once

namespace pelu::emulator {

// What the USB device handler has seen, for tests.
struct UsbHandlerCounters
{
    int submittedUrbs = 0;
    int lastInBufferLength = 0;
    bool interfaceClaimed = false;
};

} // namespace pelu::emulator
