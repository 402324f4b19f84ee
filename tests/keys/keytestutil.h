#pragma once

#include "keyid.h"

#include <QString>
#include <ostream>

namespace pelu::test {

// A key identifier whose CRC holds, for the serial number and family code given.
inline QString validKeyId(quint64 serial, std::uint8_t family = 0x01)
{
    KeyBytes bytes{};
    bytes[0] = family;
    for (int i = 1; i <= 6; ++i)
        bytes[size_t(i)] = std::uint8_t(serial >> (8 * (i - 1)));
    bytes[7] = Crc8(bytes.data());
    return KeyIdFromBytes(bytes);
}

} // namespace pelu::test

inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}
