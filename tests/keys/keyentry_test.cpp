/*
 * Runs tables of inputs through the rules for entering a key: the check on each field, the reading
 * of a pasted identifier, the number in the group field, and the final check of the three
 * identifier parts together with the owner. The field checks come first in that path;
 * CheckKeyEntry then judges whole parts, so it meets lengths and CRC mismatches that a check on
 * one field cannot see. The tests share no state, and most failures print the input concerned. The
 * expected messages are the exact Serbian texts, so a change of wording has to be made here as
 * well.
 */
#include "keyentry.h"

#include <gtest/gtest.h>

using namespace pelu;

// A text with one bad character is refused as a whole: "F6-0" is not trimmed to "F60" but comes
// back unaccepted with "-" as the character to blame. Where several are bad, the first is named,
// as "\r" in "Ana\r\nPetar". The letter O in either case counts as zero, which turns "f6oO0b" into
// "F6000B".
TEST(KeyEntry, EachFieldTakesOrRefusesWhatComesIntoIt)
{
    using Rule = FieldEntry (*)(QStringView);
    const Rule identifier = &IdentifierFieldEntry, group = &GroupFieldEntry, owner = &OwnerFieldEntry;
    // U+0416 has 0x16 as its low byte, so a rule that narrowed characters to one byte would
    // mistake it for the control character in the row after it. In "Jürgen Ørsted" the ü passes
    // and only Ø is outside the code page. U+2028 separates lines, yet it is refused for the code
    // page and not as a control character.
    const struct
    {
        Rule rule;
        QString text;
        QString taken; // what the field holds after it
        EntryRefusal refusal;
        // A string and not a QChar, because a character such as U+1F600 takes two UTF-16 units and
        // has to be reported whole.
        QString refused;
    } cases[] = {
        {identifier, "0", "0", EntryRefusal::None, ""},
        {identifier, "9", "9", EntryRefusal::None, ""},
        {identifier, "A", "A", EntryRefusal::None, ""},
        {identifier, "f", "F", EntryRefusal::None, ""},
        {identifier, "o", "0", EntryRefusal::None, ""},
        {identifier, "O", "0", EntryRefusal::None, ""},
        {identifier, "f6oO0b", "F6000B", EntryRefusal::None, ""},
        {identifier, "", "", EntryRefusal::None, ""},
        {identifier, "G", "", EntryRefusal::NotHexDigit, "G"},
        {identifier, "g", "", EntryRefusal::NotHexDigit, "g"},
        {identifier, "-", "", EntryRefusal::NotHexDigit, "-"},
        {identifier, " ", "", EntryRefusal::NotHexDigit, " "},
        {identifier, QString(QChar(u'\u0416')), "", EntryRefusal::NotHexDigit, QString(QChar(u'\u0416'))},
        {identifier, QString(QChar(u'\x16')), "", EntryRefusal::NotHexDigit, QString(QChar(u'\x16'))},
        {identifier, "F6-0", "", EntryRefusal::NotHexDigit, "-"},
        {group, "7", "7", EntryRefusal::None, ""},
        {group, "42", "42", EntryRefusal::None, ""},
        {group, "", "", EntryRefusal::None, ""},
        {group, "a", "", EntryRefusal::NotDigit, "a"},
        {group, "-", "", EntryRefusal::NotDigit, "-"},
        {group, "4 ", "", EntryRefusal::NotDigit, " "},
        {owner, QString::fromUtf8("Đorđe O'Brien-Šćepanović 2"), QString::fromUtf8("Đorđe O'Brien-Šćepanović 2"),
         EntryRefusal::None, ""},
        {owner, "", "", EntryRefusal::None, ""},
        {owner, QStringLiteral("Ana") + QChar(u'\0'), "", EntryRefusal::ControlCharacter, QString(QChar(u'\0'))},
        {owner, "Ana\tPetar", "", EntryRefusal::ControlCharacter, "\t"},
        {owner, "Ana\r\nPetar", "", EntryRefusal::ControlCharacter, "\r"},
        {owner, "Ana\nPetar", "", EntryRefusal::ControlCharacter, "\n"},
        {owner, "Ana\x1B", "", EntryRefusal::ControlCharacter, "\x1B"},
        {owner, "Ana\x7F", "", EntryRefusal::ControlCharacter, "\x7F"},
        {owner, QStringLiteral("Ana") + QChar(u'\x85'), "", EntryRefusal::ControlCharacter, QString(QChar(u'\x85'))},
        {owner, QString::fromUtf8("Jürgen Ørsted"), "", EntryRefusal::NotInCodePage, QString::fromUtf8("Ø")},
        {owner, QString::fromUtf8("Ana \U0001F600"), "", EntryRefusal::NotInCodePage, QString::fromUtf8("\U0001F600")},
        {owner, QString::fromUtf8("Ana\u2028Petar"), "", EntryRefusal::NotInCodePage, QString::fromUtf8("\u2028")},
    };
    for (const auto &c : cases) {
        const FieldEntry entry = c.rule(c.text);
        EXPECT_EQ(entry.refusal, c.refusal) << c.text.toStdString();
        EXPECT_EQ(entry.accepted(), c.refusal == EntryRefusal::None) << c.text.toStdString();
        EXPECT_EQ(entry.refused, c.refused) << c.text.toStdString();
        // The text of a refused entry is left open: the empty "taken" in those rows is a filler
        // and is not compared.
        if (entry.accepted()) {
            EXPECT_EQ(entry.text, c.taken) << c.text.toStdString();
        }
    }
}

// Only the code page message quotes the refused character; the other refusals give a fixed
// sentence whatever was typed. An accepted entry gives an empty message even though it carries
// text, here "7".
TEST(KeyEntry, EveryRefusalSaysWhyInOneLine)
{
    const struct
    {
        FieldEntry entry;
        const char *message;
    } cases[] = {
        {{"", EntryRefusal::NotHexDigit, "G"},
         "ID kljuca se pise ciframa 0-9 i slovima A-F (slovo O se uzima kao nula)."},
        {{"", EntryRefusal::NotDigit, "a"}, "Grupa se pise samo ciframa 0-9."},
        {{"", EntryRefusal::ControlCharacter, "\n"},
         "Ime vlasnika je jedan red teksta, bez tabulatora i kontrolnih znakova."},
        {{"", EntryRefusal::NotInCodePage, QString::fromUtf8("Ø")},
         "Uredjaj ne moze da zapamti znak \"Ø\" u imenu vlasnika."},
        {{"7", EntryRefusal::None, ""}, ""},
    };
    // The expected texts are UTF-8, where Ø takes two bytes; reading them as Latin-1 would produce
    // two wrong characters.
    for (const auto &c : cases)
        EXPECT_EQ(EntryRefusalMessage(c.entry), QString::fromUtf8(c.message));
}

// Both dashes or neither: 18 characters with them, 16 digits without. "F6-000000598E1-601" has the
// right length and digit count but is refused because its second dash stands one place early.
// Blanks and line ends around the text are dropped, while blanks in place of the dashes are not
// accepted.
TEST(KeyEntry, AWholePastedIdentifierFillsTheThreeFields)
{
    const KeyIdParts f6{"F6", "000000598E16", "01"};
    const struct
    {
        const char *pasted;
        std::optional<KeyIdParts> parts;
    } cases[] = {
        {"F6-000000598E16-01", f6},
        {"F6000000598E1601", f6},
        {"f6-000000598e16-01", f6},
        {"  F6-000000598E16-01\n", f6},
        {"F6-oooooo598E16-01", f6}, // read off a key as the window's fields read it
        {"F6-000000598E16-0", std::nullopt},
        {"F6-000000598E16-011", std::nullopt},
        {"F6000000598E160", std::nullopt},
        {"F6 000000598E16 01", std::nullopt},
        {"F6-000000598E1-601", std::nullopt},
        {"F6-000000598G16-01", std::nullopt},
        {"", std::nullopt},
        {"F6", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(WholeKeyIdParts(QString::fromUtf8(c.pasted)), c.parts) << c.pasted;
}

TEST(KeyEntry, AnEmptyGroupFieldIsGroupZero)
{
    EXPECT_EQ(GroupOfField(u""), 0);
    EXPECT_EQ(GroupOfField(u"0"), 0);
    EXPECT_EQ(GroupOfField(u"7"), 7);
    EXPECT_EQ(GroupOfField(u"99"), 99);
}

// The first problem in the order wins: the row with CRC "F" and no owner reports the short
// identifier, not the missing owner. Fullness is judged by length alone, so "00000G598E16" with
// its 12 characters counts as full and is refused later for its digit. Lower-case digits pass.
TEST(KeyEntry, ChecksInTheWindowsOrder)
{
    const struct
    {
        KeyIdParts parts;
        QString owner;
        KeyEntryProblem problem;
    } cases[] = {
        {{"F6", "000000598E16", "01"}, "Petar", KeyEntryProblem::None},
        {{"f6", "000000598e16", "01"}, "Petar", KeyEntryProblem::None},
        {{"F", "000000598E16", "01"}, "", KeyEntryProblem::IdentifierNotFull},
        {{"F6", "000000598E1", "01"}, "Petar", KeyEntryProblem::IdentifierNotFull},
        {{"F6", "000000598E16", ""}, "Petar", KeyEntryProblem::IdentifierNotFull},
        {{"F6", "000000598E16", "01"}, "", KeyEntryProblem::OwnerEmpty},
        {{"F7", "000000598E16", "01"}, "Petar", KeyEntryProblem::IdentifierRefused},
        {{"00", "000000000000", "00"}, "Petar", KeyEntryProblem::IdentifierRefused},
        {{"F6", "00000G598E16", "01"}, "Petar", KeyEntryProblem::IdentifierRefused},
        {{"F6", "000000-98E16", "01"}, "Petar", KeyEntryProblem::IdentifierRefused},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CheckKeyEntry(c.parts, c.owner), c.problem) << JoinKeyId(c.parts).toStdString();
    EXPECT_EQ(KeyEntryMessage(KeyEntryProblem::IdentifierNotFull), "Popunite do kraja polja za ID kljuca!");
    EXPECT_EQ(KeyEntryMessage(KeyEntryProblem::OwnerEmpty), "Polje za ime vlasnika ne sme ostati prazno!");
    EXPECT_EQ(KeyEntryMessage(KeyEntryProblem::IdentifierRefused), "Niste pravilno uneli ID kljuca!");
    EXPECT_TRUE(KeyEntryMessage(KeyEntryProblem::None).isEmpty());
}
