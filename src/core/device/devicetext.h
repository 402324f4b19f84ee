#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace pelu {

// Texts travel to and from the device in the system's 8-bit code page, one byte per character.
// A character the code page lacks travels as '?', so a text from the store always reaches the device.
QByteArray EncodeDeviceText(const QString &text, int maxBytes);
QString DecodeDeviceText(const std::uint8_t *bytes, int count);

// True when every character of the text has a byte of its own in the device's code page; the
// windows that send typed text to the device refuse the text otherwise.
[[nodiscard]] bool IsSendableToDevice(const QString &text);

} // namespace pelu
