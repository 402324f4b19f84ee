#include "textpool.h"

#include <QString>
#include <gtest/gtest.h>
#include <vector>

using namespace pelu;

namespace {

TEST(TextPool, AnEqualTextGetsItsIdBackAndNoTextIsNotTheEmptyText)
{
    TextPool pool;
    const TextPool::Id empty = pool.intern(u"");
    const TextPool::Id ana = pool.intern(u"Ana");
    EXPECT_NE(empty, TextPool::NoText);
    EXPECT_NE(empty, ana);
    EXPECT_EQ(pool.intern(u"ana"), ana + 1); // letter case makes another text
    EXPECT_EQ(pool.intern(QString(QStringLiteral("An") + u'a')), ana);
    EXPECT_EQ(pool.intern(u""), empty);
    EXPECT_TRUE(pool.text(empty).isEmpty());
    EXPECT_TRUE(pool.text(TextPool::NoText).isEmpty());
    EXPECT_EQ(pool.size(), 3u);
}

// Many texts, each met twice with others in between: the ids stay as given while the pool grows.
TEST(TextPool, IdsAndTextsStayWhileThePoolGrows)
{
    TextPool pool;
    std::vector<TextPool::Id> ids;
    for (int number = 0; number < 20000; ++number)
        ids.push_back(pool.intern(QStringLiteral("F6-%1-01").arg(number, 12, 10, QLatin1Char('0'))));
    for (int number = 19999; number >= 0; --number) {
        const QString text = QStringLiteral("F6-%1-01").arg(number, 12, 10, QLatin1Char('0'));
        ASSERT_EQ(pool.intern(text), ids[size_t(number)]) << number;
        ASSERT_EQ(pool.text(ids[size_t(number)]), text);
    }
    EXPECT_EQ(pool.size(), 20000u);
}

// Texts interned many at a time get the ids that interning them one after the other gives: a text
// repeated at once, one met again within the same group and in a later one, the empty text, and
// enough texts that the pool grows in the middle of a group.
TEST(TextPool, InterningManyAtATimeGivesTheIdsOfOneAfterTheOther)
{
    std::vector<QString> texts;
    for (int number = 0; number < 5000; ++number) {
        texts.push_back(QStringLiteral("K%1").arg(number % 1700));
        if (number % 7 == 0)
            texts.push_back(texts.back());
        if (number % 11 == 0)
            texts.push_back(QStringLiteral(""));
    }
    // Both pools hold a text already.
    TextPool oneByOne;
    oneByOne.intern(u"K3");
    std::vector<TextPool::Id> expected;
    for (const QString &text : texts)
        expected.push_back(oneByOne.intern(text));
    TextPool many;
    many.intern(u"K3");
    const std::vector<QStringView> views(texts.begin(), texts.end());
    std::vector<TextPool::Id> ids(views.size());
    many.internAll(views, ids);
    EXPECT_EQ(ids, expected);
    EXPECT_EQ(many.size(), oneByOne.size());
    for (size_t i = 0; i < ids.size(); ++i)
        ASSERT_EQ(many.text(ids[i]), texts[i]) << i;
}

// Places follow UTF-16 code units: a prefix first, a text padded with a zero unit after its prefix,
// upper case before lower case, a supplementary-plane letter (a surrogate pair) before U+FFFD.
TEST(TextPool, RanksOrderTextsByTheirCodeUnits)
{
    const std::vector<QString> ordered = {QString(),
                                          QStringLiteral("AB"),
                                          QString(QStringLiteral("AB") + QChar(0)),
                                          QStringLiteral("ABC"),
                                          QStringLiteral("ABCD"),
                                          QStringLiteral("ABCDa"),
                                          QStringLiteral("ABCDb"),
                                          QStringLiteral("Zoran"),
                                          QStringLiteral("ana"),
                                          QString::fromUtf8("Šćepan"),
                                          QString::fromUcs4(U"\U0001D400"),
                                          QString(QChar(0xFFFD))};
    TextPool pool;
    std::vector<TextPool::Id> ids;
    for (auto text = ordered.rbegin(); text != ordered.rend(); ++text)
        ids.insert(ids.begin(), pool.intern(*text));
    const std::vector<quint32> places = pool.ranks();
    EXPECT_EQ(places[TextPool::NoText], 0u);
    for (size_t at = 0; at < ordered.size(); ++at)
        EXPECT_EQ(places[ids[at]], at + 1) << ordered[at].toStdString();
}

} // namespace
