/*
 * Checks the numbering of key and owner pairs without regard to letter case, and the count of rows
 * that hold each pair. A new pair gets the next number from 0, and asking for a number does not
 * count as a row. Numbers outlive the last row of a pair and start over only after clear().
 */
#include "foldedpaircounts.h"

#include <QString>
#include <gtest/gtest.h>
#include <vector>

using namespace pelu;

namespace {

QString keyText(int number)
{
    return QStringLiteral("ab-%1").arg(number);
}

// The letters outside ASCII make sure that case folding covers more than A to Z.
QString ownerText(int number)
{
    return QStringLiteral("\u0110uri\u0107 %1").arg(number);
}

// Enough pairs that the slots grow several times while they come.
TEST(FoldedPairCounts, NumbersEveryPairOnceWhateverItsCaseThroughGrowth)
{
    constexpr int Pairs = 3000;
    FoldedPairCounts counts;
    for (int number = 0; number < Pairs; ++number) {
        ASSERT_EQ(counts.numberOf(keyText(number), ownerText(number)), quint32(number));
        ASSERT_EQ(counts.rowsOf(quint32(number)), 0);
        ASSERT_FALSE(counts.contains(keyText(number), ownerText(number))) << "no row holds it yet";
        counts.addRow(quint32(number));
    }
    // Asking again in other letter case must return the old numbers and create no new ones.
    for (int number = 0; number < Pairs; ++number) {
        ASSERT_EQ(counts.numberOf(keyText(number).toUpper(), ownerText(number).toLower()), quint32(number));
        ASSERT_TRUE(counts.contains(keyText(number).toUpper(), ownerText(number).toUpper()));
    }
    // Both texts are known, but never as one pair, so matching each half on its own would wrongly
    // succeed here.
    EXPECT_FALSE(counts.contains(keyText(1), ownerText(10)));
    EXPECT_FALSE(counts.contains(keyText(Pairs), ownerText(Pairs)));
}

// Many at once: groups of pairs that repeat, also within a group and in other letter case, with
// the slots growing between the groups.
TEST(FoldedPairCounts, NumberingManyAtOnceGivesWhatOneAfterTheOtherGives)
{
    std::vector<QString> texts;
    for (int number = 0; number < 500; ++number) {
        // Every third number is divided by 7 to make repeats: 3 and 6 both give pair 0, the first
        // with a lower case key and the second with an upper case one.
        const int pair = number % 3 == 0 ? number / 7 : number;
        texts.push_back(number % 2 ? keyText(pair) : keyText(pair).toUpper());
        texts.push_back(ownerText(pair));
    }
    std::vector<FoldedPairCounts::Pair> pairs;
    for (size_t i = 0; i < texts.size(); i += 2)
        pairs.push_back({texts[i], texts[i + 1]});
    FoldedPairCounts oneByOne;
    std::vector<quint32> expected;
    for (const FoldedPairCounts::Pair &pair : pairs)
        expected.push_back(oneByOne.numberOf(pair.first, pair.second));
    FoldedPairCounts atOnce;
    // The result needs one place per pair beforehand, as numbersOf() fills it in the order of the
    // pairs.
    std::vector<quint32> numbers(pairs.size());
    atOnce.numbersOf(pairs, numbers);
    EXPECT_EQ(numbers, expected);
}

TEST(FoldedPairCounts, APairNoRowHoldsAnyMoreComesBackUnderItsNumber)
{
    FoldedPairCounts counts;
    counts.reserveMore(2);
    counts.add(u"K", u"Ana");
    counts.add(u"K", u"Petar");
    counts.add(u"k", u"PETAR");
    // Ana's pair has number 0 and Petar's number 1; the third add differs only in case and raises
    // the count of number 1 to 2.
    EXPECT_EQ(counts.rowsOf(1), 2);
    counts.removeOne(u"K", u"petar");
    EXPECT_TRUE(counts.contains(u"K", u"Petar")) << "one row holds it still";
    counts.removeOne(u"K", u"Petar");
    EXPECT_FALSE(counts.contains(u"K", u"Petar"));
    counts.removeOne(u"K", u"Petar"); // no row holds it: nothing to take
    counts.removeOne(u"X", u"nobody");
    EXPECT_EQ(counts.rowsOf(1), 0);
    EXPECT_EQ(counts.numberOf(u"K", u"petar"), 1u);
    EXPECT_TRUE(counts.contains(u"k", u"ana"));

    counts.clear();
    EXPECT_FALSE(counts.contains(u"K", u"Ana"));
    EXPECT_FALSE(FoldedPairCounts().contains(u"", u""));
    EXPECT_EQ(counts.numberOf(u"K", u"Petar"), 0u);
}

} // namespace
