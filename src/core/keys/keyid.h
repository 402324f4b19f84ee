#pragma once

#include <QString>
#include <QStringView>
#include <array>
#include <cstdint>
#include <optional>

namespace pelu {

// The eight 1-Wire ROM bytes of a key in the order the key delivers them: family code, six serial
// bytes (least significant first), CRC.
using KeyBytes = std::array<std::uint8_t, 8>;

// The three entry fields of a key identifier, in the order printed on a key.
struct KeyIdParts
{
    QString crc;
    QString serial;
    QString family;
    bool operator==(const KeyIdParts &other) const = default;
};

inline constexpr int kKeyIdLength = 18;

// The Dallas/Maxim 1-Wire CRC-8 of bytes 0 to 6 of a key.
std::uint8_t Crc8(const std::uint8_t *sevenBytes);

// True when crcValue equals the CRC of the seven bytes of serialAndFamily (family code in the least
// significant byte, then the serial number). The key window applies this rule to its fields.
[[nodiscard]] bool KeyCrcMatches(std::uint64_t crcValue, std::uint64_t serialAndFamily);

// True when the text is "CC-SSSSSSSSSSSS-FF" in hexadecimal digits of either case and its CRC digits
// match the other seven bytes. Reports nothing.
[[nodiscard]] bool IsValidKeyId(QStringView text);

// Upper-case text of eight key bytes; the CRC is not verified.
QString KeyIdFromBytes(const KeyBytes &bytes);

// True when the text is what KeyIdFromBytes writes: the key identifier form with upper-case digits.
[[nodiscard]] bool IsKeyIdAsListed(QStringView text);

// The bytes of a text of the key identifier form, whether or not its CRC is right; nothing when the
// text does not have that form.
[[nodiscard]] std::optional<KeyBytes> KeyIdToBytes(QStringView text);

// The entry fields of a stored identifier; a text of another length is cut as far as it reaches.
KeyIdParts SplitKeyId(QStringView text);
QString JoinKeyId(const KeyIdParts &parts);

} // namespace pelu
