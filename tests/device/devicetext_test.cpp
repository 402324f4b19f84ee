/*
 * Checks the conversion between QString and the device's text, which has one byte per character;
 * the sample bytes match Windows-1250. Encoding replaces what the code page lacks and cuts to a
 * limit, and IsSendableToDevice tells beforehand whether anything would be replaced.
 */
#include "devicetext.h"

#include <gtest/gtest.h>

using namespace pelu;

namespace {

TEST(DeviceText, CharactersOutsideTheCodePageTravelAsQuestionMarks)
{
    const struct
    {
        const char *text; // UTF-8
        // Limits the encoded bytes, not the UTF-16 units: with 3, the key symbol takes one place
        // as '?' and the text after it is cut.
        int maxBytes;
        QByteArray bytes;
    } cases[] = {
        {"Šarić €", 32,
         QByteArray("\x8A"
                    "ari\xE6 \x80")},
        {"Ivan Живковић", 32, QByteArray("Ivan ????????")},
        {"🔑 ulaz", 32, QByteArray("? ulaz")}, // one '?' per character, not per UTF-16 unit
        {"ab🔑cd", 3, QByteArray("ab?")},
        {"abcdef", 4, QByteArray("abcd")},
        {"", 4, QByteArray()},
    };
    for (const auto &c : cases) {
        const QByteArray bytes = EncodeDeviceText(QString::fromUtf8(c.text), c.maxBytes);
        EXPECT_EQ(bytes.toStdString(), c.bytes.toStdString()) << c.text;
    }
}

TEST(DeviceText, DecodingTakesOneCharacterPerByte)
{
    // There is no terminating zero, so the length of 7 has to be passed.
    const std::uint8_t bytes[] = {0x8A, 'a', 'r', 'i', 0xE6, ' ', 0x80};
    EXPECT_EQ(DecodeDeviceText(bytes, 7), QString::fromUtf8("Šarić €"));
}

TEST(DeviceText, OnlyTextsOfTheCodePageAreSendable)
{
    const struct
    {
        const char *text;
        bool sendable;
    } cases[] = {
        {"", true},          {"PELU Ulaz 1", true}, {"Šarić Đorđe Žak", true}, {"cena 5€", true},
        {"Живковић", false}, {"kljuc 🔑", false},    {"中文", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsSendableToDevice(QString::fromUtf8(c.text)), c.sendable) << c.text;
}

} // namespace
