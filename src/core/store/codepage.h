#pragma once

#include <QByteArray>
#include <QString>

namespace pelu {

// The 8-bit code page of the data files and of the device's texts (windows-1250, Serbian Latin):
// bytes below 0x80 are ASCII, the upper half comes from a table of our own, so that no converter
// (and no ICU) is needed and large packets convert quickly.
class CodePage
{
public:
    static const CodePage &windows1250();

    // Decodes bytes; every byte gives one character.
    QString decode(const char *bytes, qsizetype size) const;
    // The byte of a character, or 0 when the code page has none for it (NUL itself included).
    unsigned char encode(char16_t character) const { return m_fromUnicode[character]; }

private:
    CodePage();

    char16_t m_toUnicode[256];
    unsigned char m_fromUnicode[65536];
};

} // namespace pelu
