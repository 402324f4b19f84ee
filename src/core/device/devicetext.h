#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <cstdint>

namespace pelu {

// Texts travel to and from the device in the system's 8-bit code page, one byte per character.
// A character the code page lacks travels as '?', so a text from the store always reaches the device.
QByteArray EncodeDeviceText(const QString &text, int maxBytes);
QString DecodeDeviceText(const std::uint8_t *bytes, int count);

// True when the text comes back from the device as it was sent: at most maxBytes characters, each
// with a byte of its own in the code page. Lets a caller skip the way through the bytes.
[[nodiscard]] bool DeviceKeepsText(QStringView text, int maxBytes);

// True when every character of the text has a byte of its own in the device's code page; the
// windows that send typed text to the device refuse the text otherwise.
[[nodiscard]] bool IsSendableToDevice(const QString &text);

} // namespace pelu
