#include "keyentry.h"

#include <gtest/gtest.h>

using namespace pelu;

TEST(KeyEntry, IdentifierFieldsTakeHexDigitsAndOAsZero)
{
    const struct
    {
        char16_t typed;
        std::optional<QChar> taken;
    } cases[] = {
        {u'0', u'0'},
        {u'9', u'9'},
        {u'A', u'A'},
        {u'f', u'f'},
        {u'o', u'0'},
        {u'O', u'0'},
        {u'G', std::nullopt},
        {u'g', std::nullopt},
        {u'-', std::nullopt},
        {u' ', std::nullopt},
        {u'\u0416', std::nullopt},
        {u'\x16', std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IdentifierCharacter(QChar(c.typed)), c.taken) << int(c.typed);
    EXPECT_TRUE(IsGroupCharacter(u'7'));
    EXPECT_FALSE(IsGroupCharacter(u'a'));
    EXPECT_FALSE(IsGroupCharacter(u'-'));
}

TEST(KeyEntry, AnOwnerHoldsNoControlCharacter)
{
    EXPECT_TRUE(IsOwnerText(QString::fromUtf8("Đorđe O'Brien-Šćepanović 2")));
    EXPECT_TRUE(IsOwnerText(QString()));
    for (const char16_t refused : {u'\0', u'\t', u'\r', u'\n', u'\x1B', u'\x7F', u'\x85'})
        EXPECT_FALSE(IsOwnerText(QStringLiteral("Ana") + QChar(refused))) << int(refused);
}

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
