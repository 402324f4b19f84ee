#pragma once

#include "devicelink.h"
#include "keyid.h"

#include <optional>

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
std::optional<KeyAtReader> DecodeKeyAtReader(const Frame &answer);

// The whole query on the pipes the caller opened on the link: exchange, echo check and decoding.
bool ReadKeyAtReader(DeviceLink &link, KeyAtReader &result);

} // namespace pelu
