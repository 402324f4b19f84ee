#pragma once

#include "deviceread.h"

#include <QString>

namespace pelu {

// The exact image of a device beside a configuration file: the same name with this extension.
inline constexpr QLatin1StringView kDeviceImageSuffix{"slika"};
QString DeviceImagePathBeside(const QString &configurationFilePath);

// The image file's bytes: a first line that names the format and its version, the device's texts and
// settings, one line for each of the 512 slots (its place, the key bytes and the owner entry in
// hexadecimal, as answered), and a last line with the SHA-256 of every byte before it.
QByteArray DeviceImageBytes(const DeviceReading &reading);

// Saves the image atomically. Returns the reason of a failure, empty on success.
[[nodiscard]] QString SaveDeviceImage(const QString &filePath, const DeviceReading &reading);

// Reads an image back: the device's texts, settings, slot bytes and the slots as listed. Throws
// CommandError naming the file and what is wrong (unreadable, another format or version, a damaged
// line or check sum).
DeviceReading LoadDeviceImage(const QString &filePath);

} // namespace pelu
