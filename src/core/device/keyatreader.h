#pragma once

#include "devicelink.h"
#include "keyid.h"

#include <optional>

class QTimer;

namespace pelu {

// The key-at-reader query (command 3), sent by the key capture of the keys register on its own pipes.
Frame KeyAtReaderRequest();

// What the device reported: a key at the reader, with its bytes, or none.
struct KeyAtReader
{
    bool present = false;
    KeyBytes key{};
};

// Checks the answer's echo (a wrong one beeps and shows the plain message "Error: Wrong ID n") and
// decodes it; nothing on a wrong echo.
[[nodiscard]] std::optional<KeyAtReader> DecodeKeyAtReader(const Frame &answer);

// The whole query on the pipes the caller opened on the link: exchange, echo check and decoding.
[[nodiscard]] bool ReadKeyAtReader(DeviceLink &link, KeyAtReader &result);

// One look at the reader for the key capture, on pipes it opens and closes itself. No device
// attached is said by nothing; a pipe that does not open shows the plain message
// "SndRcv: Pipe Error1!", a failed exchange and a wrong echo their own messages.
struct ReaderLook
{
    enum class Outcome { NoDevice, Failed, Answered };
    Outcome outcome = Outcome::NoDevice;
    KeyAtReader answer; // when answered
};
[[nodiscard]] ReaderLook LookAtReader(DeviceLink &link);

// One look of a key capture that runs until a look fails: whether the capture goes on, and the key
// it takes. The first key seen after the capture started is taken on a later look (firstKeySeen
// remembers it for the capture's life).
struct CaptureStep
{
    bool goOn = true;
    std::optional<KeyBytes> key;
};
CaptureStep NextCaptureStep(DeviceLink &link, bool &firstKeySeen);

// One tick of a window's capture timer: the timer rests while the device is asked, so that no tick
// starts under a message of this look, and stays off for good once a look fails. The identifier of
// the key taken, in its three fields, when there is one.
std::optional<KeyIdParts> CaptureTick(QTimer &timer, DeviceLink &link, bool &firstKeySeen);

} // namespace pelu
