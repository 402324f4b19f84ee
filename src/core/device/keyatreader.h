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

// Checks the answer's echo (a wrong one beeps and tells the plain message "Error: Wrong ID n") and
// decodes it; nothing on a wrong echo.
[[nodiscard]] std::optional<KeyAtReader> DecodeKeyAtReader(const DeviceLink &link, const Frame &answer);

// The whole query on the pipes the caller opened on the link: exchange, echo check and decoding.
[[nodiscard]] bool ReadKeyAtReader(DeviceLink &link, KeyAtReader &result);

// One look at the reader for the key capture, on pipes it opens and closes itself. No device
// attached is said by nothing; a pipe that does not open tells the plain message
// "SndRcv: Pipe Error1!", a failed exchange and a wrong echo their own messages.
struct ReaderLook
{
    enum class Outcome { NoDevice, Failed, Answered };
    Outcome outcome = Outcome::NoDevice;
    KeyAtReader answer; // when answered
};
[[nodiscard]] ReaderLook LookAtReader(DeviceLink &link);

// What a key capture remembers between its looks. A key is taken once for each time it is presented:
// one that stays at the reader is not taken again (what the user typed over it stays) until it has
// gone. The first key seen after the capture started is taken on a later look. A key that was at the
// reader at the capture's first look is taken as well, or, for a window that is filled in by hand,
// counts as left there and is passed over until it is presented again.
struct KeyCapture
{
    enum class LeftAtReader { Taken, PassedOver };
    explicit KeyCapture(LeftAtReader leftAtReader = LeftAtReader::Taken) : leftAtReader(leftAtReader) {}

    LeftAtReader leftAtReader;
    bool looked = false;
    bool firstKeySeen = false;
    std::optional<KeyBytes> passedOver; // the key at the reader that is not to be taken (again)
};

// One look of a key capture that runs until a look fails: whether the capture goes on, and the key
// it takes.
struct CaptureStep
{
    bool goOn = true;
    std::optional<KeyBytes> key;
};
CaptureStep NextCaptureStep(DeviceLink &link, KeyCapture &capture);

// One tick of a window's capture timer: the timer rests while the device is asked, so that no tick
// starts under a message of this look, and stays off for good once a look fails. The identifier of
// the key taken, in its three fields, when there is one.
std::optional<KeyIdParts> CaptureTick(QTimer &timer, DeviceLink &link, KeyCapture &capture);

} // namespace pelu
