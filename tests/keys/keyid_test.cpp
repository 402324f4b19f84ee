/*
 * Fixes the rules of a key identifier: its CRC, what counts as a valid text, and the conversions
 * between eight bytes, the dashed text and the three parts. The text shows the bytes in reverse,
 * so the CRC is the last byte but the first digit pair, and the family is the first byte but the
 * last pair. Validity rests on the CRC, which is therefore also compared with a second, bitwise
 * calculation.
 */
#include "keyid.h"

#include <gtest/gtest.h>

using namespace pelu;

namespace {

// Read from the back this is F6, then 00 00 00 59 8E 16, then 01, which gives
// "F6-000000598E16-01".
const KeyBytes kExampleBytes{0x01, 0x16, 0x8E, 0x59, 0x00, 0x00, 0x00, 0xF6};

// A bitwise CRC-8 written independently of the table, to check the table against.
std::uint8_t bitwiseCrc8(const std::uint8_t *bytes)
{
    std::uint8_t crc = 0;
    // Seven bytes, because the eighth byte of a key is the CRC itself.
    for (int i = 0; i < 7; ++i) {
        std::uint8_t byte = bytes[i];
        for (int bit = 0; bit < 8; ++bit) {
            // The low bit has to be read before the shift drops it. For a first byte of 0x01 the
            // bit is 1, so crc goes from 0 through the shift to 0 and then to 0x8C.
            const bool mix = (crc ^ byte) & 1;
            crc >>= 1;
            if (mix)
                crc ^= 0x8C;
            byte >>= 1;
        }
    }
    return crc;
}

} // namespace

TEST(KeyId, Crc8KnownValuesAndAgreesWithBitwiseForm)
{
    EXPECT_EQ(Crc8(kExampleBytes.data()), 0xF6);
    const std::uint8_t zeros[7] = {};
    EXPECT_EQ(Crc8(zeros), 0x00);
    const std::uint8_t ones[7] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(Crc8(ones), 0x14);
    // Every value of every byte position goes through the table.
    for (int position = 0; position < 7; ++position) {
        for (int value = 0; value < 256; ++value) {
            // The array is rebuilt for each value so that just one position differs from the base.
            // With the bytes before it fixed, crc ^ byte takes all 256 values at that position,
            // which reaches the whole table from each of the seven places.
            std::uint8_t bytes[7] = {0x28, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06};
            bytes[position] = static_cast<std::uint8_t>(value);
            ASSERT_EQ(Crc8(bytes), bitwiseCrc8(bytes)) << "position " << position << " value " << value;
        }
    }
}

// A valid text has exactly 18 characters, dashes at index 2 and 15, hexadecimal digits of either
// case elsewhere, and a first pair equal to the CRC of the rest.
TEST(KeyId, Validity)
{
    struct Case
    {
        const char *text;
        bool valid;
    };
    const Case
        cases[] =
            {
                {"F6-000000598E16-01", true},   {"f6-000000598e16-01", true},
                {"00-000000000000-00", true},                                  // the CRC of seven zero bytes is zero
                {"FF-FFFFFFFFFFFF-FF", false},                                 // its CRC would be 14
                {"14-FFFFFFFFFFFF-FF", true},   {"F7-000000598E16-01", false}, // CRC off by one
                {"F6-000000598E16-02", false},                                 // family changed
                {"F6-000000598E17-01", false},                                 // serial changed
                {"F6-000000598E16-0", false},                                  // 17 characters
                {"F6-000000598E16-011", false}, {"F6-000000598E1601-", false}, // dashes elsewhere
                {"F6+000000598E16+01", false},  {"F6-000000598E 6-01", false}, // a blank among the digits
                {"F6-000000598G16-01", false},  {" 6-000000598E16-01", false},
                {"F6-000000598E16-0x", false},  {"", false},
            };
    for (const Case &c : cases)
        EXPECT_EQ(IsValidKeyId(QString::fromLatin1(c.text)), c.valid) << c.text;
}

// The second argument packs serial and family into 56 bits with the family lowest: serial
// 000000598E16 and family 01 make 0x000000598E1601.
TEST(KeyId, KeyCrcMatchesAppliesTheRuleToFieldValues)
{
    EXPECT_TRUE(KeyCrcMatches(0xF6, 0x000000598E1601ULL));
    EXPECT_FALSE(KeyCrcMatches(0xF7, 0x000000598E1601ULL));
    EXPECT_TRUE(KeyCrcMatches(0x00, 0));
    EXPECT_TRUE(KeyCrcMatches(0x14, 0xFFFFFFFFFFFFFFULL));
    // A CRC field value beyond a byte never matches.
    EXPECT_FALSE(KeyCrcMatches(0x1F6, 0x000000598E1601ULL));
}

TEST(KeyId, BytesAndTextMapBothWays)
{
    EXPECT_EQ(KeyIdFromBytes(kExampleBytes), QStringLiteral("F6-000000598E16-01"));
    EXPECT_EQ(KeyIdToBytes(u"F6-000000598E16-01"), kExampleBytes);
    EXPECT_EQ(KeyIdToBytes(u"f6-000000598e16-01"), kExampleBytes);

    KeyBytes allFF;
    allFF.fill(0xFF);
    // The conversion looks at the form only: this identifier fails the CRC, which would be 14, and
    // still maps both ways.
    EXPECT_EQ(KeyIdToBytes(u"FF-FFFFFFFFFFFF-FF"), allFF);
    EXPECT_EQ(KeyIdFromBytes(allFF), QStringLiteral("FF-FFFFFFFFFFFF-FF"));

    // Each byte lands on its own digit pair, with a leading zero and upper-case digits.
    const KeyBytes distinct{0x0a, 0x1b, 0x2c, 0x3d, 0x4e, 0x5f, 0x60, 0x07};
    EXPECT_EQ(KeyIdFromBytes(distinct), QStringLiteral("07-605F4E3D2C1B-0A"));
    EXPECT_EQ(KeyIdToBytes(KeyIdFromBytes(distinct)), distinct);
}

TEST(KeyId, TextsOfAnotherFormHaveNoBytes)
{
    for (const char *text :
         {"", "F6-000000598E16-0", "F6-000000598E16-011", "F6 000000598E16 01", "F6-000000598E16-0Z"})
        EXPECT_FALSE(KeyIdToBytes(QString::fromLatin1(text)).has_value()) << text;
}

// Splitting cuts by position and checks nothing, so a short text gives overlapping parts. In
// "F6-0000" the serial starts at index 3 and is "0000", while the family is the last two
// characters, "00", which belong to the serial too.
TEST(KeyId, SplitAndJoin)
{
    const KeyIdParts parts{"F6", "000000598E16", "01"};
    EXPECT_EQ(SplitKeyId(u"F6-000000598E16-01"), parts);
    EXPECT_EQ(JoinKeyId(parts), QStringLiteral("F6-000000598E16-01"));

    struct Case
    {
        const char *text;
        KeyIdParts parts;
    };
    const Case shortTexts[] = {
        {"", {"", "", ""}},
        {"F", {"F", "", "F"}},
        {"F6-0000", {"F6", "0000", "00"}},
    };
    for (const Case &c : shortTexts)
        EXPECT_EQ(SplitKeyId(QString::fromLatin1(c.text)), c.parts) << c.text;
}
