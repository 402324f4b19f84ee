/*
 * Builds lookup tables between windows-1250 bytes and UTF-16 units once, when the shared instance
 * is first requested; decoding then takes one lookup per byte and keeps the length.
 */
#include "codepage.h"

#include <QStringDecoder>
#include <cstring>

namespace pelu {

const CodePage &CodePage::windows1250()
{
    static const CodePage codePage;
    return codePage;
}

CodePage::CodePage()
{
    std::memset(m_fromUnicode, 0, sizeof m_fromUnicode);
    QStringDecoder decoder("windows-1250");
    for (int byte = 0; byte < 256; ++byte) {
        const char single = char(byte);
        const QString character = decoder.isValid() ? decoder.decode(QByteArrayView(&single, 1)) : QString();
        // Without a converter (or for a byte the code page leaves out) the byte reads as Latin-1.
        const char16_t unicode = character.size() == 1 && character.at(0) != QChar::ReplacementCharacter
                                     ? character.at(0).unicode()
                                     : char16_t(byte);
        m_toUnicode[byte] = unicode;
        // Zero marks a character without a byte, so byte 0 gets no entry; when two bytes share a
        // character, the lower one keeps it.
        if (byte != 0 && m_fromUnicode[unicode] == 0)
            m_fromUnicode[unicode] = static_cast<unsigned char>(byte);
    }
}

QString CodePage::decode(const char *bytes, qsizetype size) const
{
    QString text(size, Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    // Read as unsigned so that bytes from 0x80 up index 128 to 255 instead of going negative.
    const auto *in = reinterpret_cast<const unsigned char *>(bytes);
    for (qsizetype i = 0; i < size; ++i)
        out[i] = m_toUnicode[in[i]];
    return text;
}

} // namespace pelu
