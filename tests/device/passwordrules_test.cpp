/*
 * Runs CheckNewPassword over pairs of entries and, through rows that break two rules at once, also
 * fixes the order of its tests: difference first, then length, then whether the characters can be
 * sent.
 */
#include "passwordrules.h"

#include <gtest/gtest.h>

using namespace pelu;

TEST(PasswordRules, NewPasswordVerdicts)
{
    struct Case
    {
        QString first, second;
        NewPasswordVerdict verdict;
    };
    // Lengths 3 to 31 are accepted, so 2 and 32 lie just outside. One ж gives BadLength and three
    // give NotSendable, which shows the length is judged before the characters.
    const Case cases[] = {
        {"", "", NewPasswordVerdict::Empty},
        {"a", "a", NewPasswordVerdict::BadLength},
        {"ab", "ab", NewPasswordVerdict::BadLength},
        {"abc", "abc", NewPasswordVerdict::Acceptable},
        {QString(31, u'x'), QString(31, u'x'), NewPasswordVerdict::Acceptable},
        {QString(32, u'x'), QString(32, u'x'), NewPasswordVerdict::BadLength},
        {"abc", "abd", NewPasswordVerdict::Differs},
        {"ab", "", NewPasswordVerdict::Differs}, // the difference is told before the length
        {"Tajna", "tajna", NewPasswordVerdict::Differs},
        {QString::fromUtf8("šifra"), QString::fromUtf8("šifra"), NewPasswordVerdict::Acceptable},
        {QString::fromUtf8("жжж"), QString::fromUtf8("жжж"), NewPasswordVerdict::NotSendable},
        {QString::fromUtf8("ж"), QString::fromUtf8("ж"), NewPasswordVerdict::BadLength},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CheckNewPassword(c.first, c.second), c.verdict) << c.first.toStdString();
}
