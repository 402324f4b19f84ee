/*
 * Checks the conversion of three master keys between one run of hexadecimal digits, the three-part
 * fields of a form and the texts to write, along with the messages for faulty input. The digits
 * hold master 3 first, while fields, texts and fault numbers start with master 1 at index 0.
 */
#include "masterkeys.h"

#include <gtest/gtest.h>

using namespace pelu;

namespace {

// The parts stand in the order of the digits: CRC (2), serial (12) and family (2), 16 digits per
// master.
const KeyIdParts kExample{"F6", "000000598E16", "01"};
const KeyIdParts kSecond{"F8", "00000123ABCD", "01"};
const QString kBlank = QStringLiteral("FF-FFFFFFFFFFFF-FF");

} // namespace

TEST(MasterKeys, DigitsSplitMaster3FirstAndBlankMastersLeftEmpty)
{
    // Master 3, master 2 (blank), master 1.
    const QString digits =
        QStringLiteral("F800000123ABCD01") + QStringLiteral("FFFFFFFFFFFFFFFF") + QStringLiteral("F6000000598E1601");
    // The 48 digits are cut into three runs of 16: the last run gives fields[0], the first gives
    // fields[2].
    const MasterKeyFields fields = MasterKeyFieldsFromDigits(digits);
    EXPECT_EQ(fields[0], kExample);
    EXPECT_EQ(fields[1], KeyIdParts{});
    EXPECT_EQ(fields[2], kSecond);
}

TEST(MasterKeys, OnlyAnAllFMasterIsBlank)
{
    // A master with FF in two of its three parts is a key like any other.
    const QString digits =
        QStringLiteral("FFFFFFFFFFFFFF01") + QStringLiteral("00FFFFFFFFFFFFFF") + QStringLiteral("FF000000000000FF");
    const MasterKeyFields fields = MasterKeyFieldsFromDigits(digits);
    EXPECT_EQ(fields[0], (KeyIdParts{"FF", "000000000000", "FF"}));
    EXPECT_EQ(fields[1], (KeyIdParts{"00", "FFFFFFFFFFFF", "FF"}));
    EXPECT_EQ(fields[2], (KeyIdParts{"FF", "FFFFFFFFFFFF", "01"}));
}

TEST(MasterKeys, TextsToWrite)
{
    const KeyIdParts empty{};
    const KeyIdParts wrongCrc{"F7", "000000598E16", "01"};
    const KeyIdParts notHex{"F6", "00000059GE16", "01"};
    const KeyIdParts zero{"00", "000000000000", "00"};
    struct Case
    {
        const char *name;
        MasterKeyFields fields;
        // Holds either the three texts or one fault, so one fault keeps all three masters from
        // being written.
        std::variant<MasterKeyTexts, MasterKeyFault> expected;
    };
    const Case cases[] = {
        {"all empty", {{empty, empty, empty}}, MasterKeyTexts{kBlank, kBlank, kBlank}},
        {"keys in order",
         {{kExample, empty, kSecond}},
         MasterKeyTexts{"F6-000000598E16-01", kBlank, "F8-00000123ABCD-01"}},
        {"all-zero master is blank, unchecked",
         {{kExample, kSecond, zero}},
         MasterKeyTexts{"F6-000000598E16-01", "F8-00000123ABCD-01", kBlank}},
        {"only the CRC", {{empty, {"F6", "", ""}, empty}}, MasterKeyFault{MasterKeyFault::Incomplete, 1}},
        {"family missing", {{empty, {"F6", "000000598E16", ""}, empty}}, MasterKeyFault{MasterKeyFault::Incomplete, 1}},
        {"serial short", {{empty, empty, {"F6", "000000598E1", "01"}}}, MasterKeyFault{MasterKeyFault::Incomplete, 2}},
        {"fill test before key test",
         {{wrongCrc, {"F6", "", ""}, empty}},
         MasterKeyFault{MasterKeyFault::Incomplete, 1}},
        {"wrong CRC", {{wrongCrc, empty, empty}}, MasterKeyFault{MasterKeyFault::NotAKey, 0}},
        {"not hexadecimal", {{kExample, empty, notHex}}, MasterKeyFault{MasterKeyFault::NotAKey, 2}},
        {"blank text typed in is no key",
         {{{"FF", "FFFFFFFFFFFF", "FF"}, empty, empty}},
         MasterKeyFault{MasterKeyFault::NotAKey, 0}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MasterKeyTextsToWrite(c.fields), c.expected) << c.name;
}

TEST(MasterKeys, FaultMessagesNameTheMaster)
{
    // The index counts from 0 and the message from 1, so index 1 is named Master 2.
    EXPECT_EQ(MasterKeyFaultMessage({MasterKeyFault::Incomplete, 1}),
              "Master 2 : Popunite do kraja polja za ID kljuca!");
    EXPECT_EQ(MasterKeyFaultMessage({MasterKeyFault::NotAKey, 2}),
              "Master 3 : Niste pravilno uneli ID kljuca!\r(ID se sastoji od brojeva i slova A,B,C,D,E,F)");
}
