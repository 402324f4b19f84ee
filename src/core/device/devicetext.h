#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace pelu {

// Texts travel to and from the device in the system's 8-bit code page, one byte per character.
QByteArray EncodeDeviceText(const QString &text, int maxBytes);
QString DecodeDeviceText(const std::uint8_t *bytes, int count);

} // namespace pelu
