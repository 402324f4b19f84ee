#include "devicetext.h"

#include "codepage.h"

#include <QList>
#include <QStringView>
#include <algorithm>
#include <optional>

namespace pelu {

namespace {

constexpr char kUnsendable = '?';

// The device's byte of a character (a whole code point), or none when the code page lacks it.
std::optional<char> deviceByte(uint character)
{
    // encode gives 0 for a character it lacks, so a real NUL must be answered before that test.
    if (character == 0)
        return '\0';
    // The cast below would cut a larger code point to another character: U+10041 would become 'A'.
    if (character > 0xFFFF)
        return std::nullopt;
    const unsigned char byte = CodePage::windows1250().encode(char16_t(character));
    return byte == 0 ? std::nullopt : std::optional<char>(char(byte));
}

} // namespace

QByteArray EncodeDeviceText(const QString &text, int maxBytes)
{
    QByteArray bytes;
    // Whole code points are walked, so a surrogate pair becomes one '?' and not two.
    for (const uint character : QStringView(text).toUcs4()) {
        if (bytes.size() >= maxBytes)
            break;
        bytes.append(deviceByte(character).value_or(kUnsendable));
    }
    return bytes;
}

QString DecodeDeviceText(const std::uint8_t *bytes, int count)
{
    return CodePage::windows1250().decode(reinterpret_cast<const char *>(bytes), count);
}

bool DeviceKeepsText(QStringView text, int maxBytes)
{
    if (text.size() > maxBytes)
        return false;
    const CodePage &codePage = CodePage::windows1250();
    // A surrogate has no byte, so a text of whole code points below 0x10000 is all that passes.
    return std::all_of(text.begin(), text.end(),
                       [&codePage](QChar c) { return c.unicode() == 0 || codePage.encode(c.unicode()) != 0; });
}

bool IsSendableToDevice(const QString &text)
{
    for (const uint character : QStringView(text).toUcs4()) {
        if (!deviceByte(character))
            return false;
    }
    return true;
}

} // namespace pelu
