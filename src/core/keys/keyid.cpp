#include "keyid.h"

namespace pelu {

namespace {

// The standard table of the reflected polynomial x^8 + x^5 + x^4 + 1 (0x8C), built at compile time.
constexpr std::array<std::uint8_t, 256> makeCrcTable()
{
    std::array<std::uint8_t, 256> table{};
    for (int value = 0; value < 256; ++value) {
        std::uint8_t crc = static_cast<std::uint8_t>(value);
        // Eight steps push the value out at the low end. The value 1 goes through 8C, 46, 23, 9D,
        // C2, 61, BC and ends as 5E.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<std::uint8_t>((crc >> 1) ^ 0x8C) : static_cast<std::uint8_t>(crc >> 1);
        table[value] = crc;
    }
    return table;
}

constexpr std::array<std::uint8_t, 256> kCrcTable = makeCrcTable();

constexpr qsizetype kFirstDash = 2;
constexpr qsizetype kSecondDash = 15;

int hexDigitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

// Looks at the length and the dashes alone. It has to pass before digits are read by position,
// which would otherwise run past a short text.
bool hasKeyIdShape(QStringView text)
{
    return text.size() == kKeyIdLength && text[kFirstDash] == u'-' && text[kSecondDash] == u'-';
}

// Text position (0-based) of the first digit of key byte k: byte 7 comes first, byte 0 last.
constexpr qsizetype digitPosition(int byteIndex)
{
    if (byteIndex == 7)
        return 0;
    if (byteIndex == 0)
        return 16;
    // Byte 6 starts at 3, right after the first dash, and byte 1 at 13, its second digit right
    // before the dash at 15.
    return 3 + 2 * (6 - byteIndex);
}

} // namespace

std::uint8_t Crc8(const std::uint8_t *sevenBytes)
{
    std::uint8_t crc = 0;
    // The bytes go in from the family code up to the last serial byte; another order would give
    // another CRC.
    for (int i = 0; i < 7; ++i)
        crc = kCrcTable[crc ^ sevenBytes[i]];
    return crc;
}

bool KeyCrcMatches(std::uint64_t crcValue, std::uint64_t serialAndFamily)
{
    std::uint8_t bytes[7];
    // Takes the lowest byte first, so the family code lands in bytes[0]; the top 8 bits of the
    // number are ignored.
    for (int i = 0; i < 7; ++i)
        bytes[i] = static_cast<std::uint8_t>(serialAndFamily >> (8 * i));
    // Compared at full width, so a crcValue above 255 does not match.
    return Crc8(bytes) == crcValue;
}

std::optional<KeyBytes> KeyIdToBytes(QStringView text)
{
    if (!hasKeyIdShape(text))
        return std::nullopt;
    KeyBytes bytes{};
    for (int k = 0; k < 8; ++k) {
        const qsizetype position = digitPosition(k);
        const int high = hexDigitValue(text[position]);
        const int low = hexDigitValue(text[position + 1]);
        // hexDigitValue gives -1 for a character that is no hexadecimal digit, and one such
        // character refuses the whole text.
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes[k] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return bytes;
}

bool IsValidKeyId(QStringView text)
{
    const std::optional<KeyBytes> bytes = KeyIdToBytes(text);
    if (!bytes)
        return false;
    std::uint64_t serialAndFamily = 0;
    // Starting from byte 6 leaves byte 0 in the lowest place, as KeyCrcMatches expects.
    for (int k = 6; k >= 0; --k)
        serialAndFamily = (serialAndFamily << 8) | (*bytes)[k];
    return KeyCrcMatches((*bytes)[7], serialAndFamily);
}

QString KeyIdFromBytes(const KeyBytes &bytes)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    // The text starts as dashes throughout, and the loop overwrites the sixteen digit places,
    // leaving those at 2 and 15.
    QString text(kKeyIdLength, u'-');
    for (int k = 0; k < 8; ++k) {
        const qsizetype position = digitPosition(k);
        text[position] = QLatin1Char(kDigits[bytes[k] >> 4]);
        text[position + 1] = QLatin1Char(kDigits[bytes[k] & 0x0F]);
    }
    return text;
}

bool IsKeyIdAsListed(QStringView text)
{
    if (!hasKeyIdShape(text))
        return false;
    for (qsizetype position = 0; position < kKeyIdLength; ++position) {
        const char16_t u = text[position].unicode();
        const bool digit = (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'F');
        if (position != kFirstDash && position != kSecondDash && !digit)
            return false;
    }
    return true;
}

KeyIdParts SplitKeyId(QStringView text)
{
    return {text.left(2).toString(), text.mid(3, 12).toString(), text.right(2).toString()};
}

QString JoinKeyId(const KeyIdParts &parts)
{
    return parts.crc + u'-' + parts.serial + u'-' + parts.family;
}

} // namespace pelu
