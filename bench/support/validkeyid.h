#pragma once

#include "keyid.h"

#include <QString>

namespace pelu::bench {

// A key of family 01 with this serial number and the CRC that makes the key window accept it.
inline QString validKeyId(quint64 serial)
{
    KeyBytes bytes{0x01};
    for (int i = 1; i <= 6; ++i)
        bytes[size_t(i)] = std::uint8_t(serial >> (8 * (i - 1)));
    bytes[7] = Crc8(bytes.data());
    return KeyIdFromBytes(bytes);
}

} // namespace pelu::bench
