/*
 * Tests the register of key and owner pairs and the filter text built for searching it. The
 * fixture holds two tables, the register and the key list, and KeysRegister reaches the first
 * through a RecordTable. Pairs enter by notePair(), by refreshFrom(), which reads the key list, or
 * straight into the table, and holdsPair() has to agree with the rows that are there. Several
 * tests therefore change or filter the table between two calls to the register, so the order of
 * their steps matters.
 */
#include "configstore.h"
#include "keysregister.h"
#include "keytestutil.h"

#include <gtest/gtest.h>

using namespace pelu;
using namespace pelu::test;

namespace {

const QDateTime kMorning(QDate(2024, 1, 31), QTime(8, 0));
const QDateTime kNoon(QDate(2024, 1, 31), QTime(12, 0));

class RegisterTest : public ::testing::Test
{
protected:
    RegisterTest()
    {
        // The search test needs this: with it the term 'pe*' finds "Petar" and "PERA" alike.
        m_table.setCaseInsensitiveFilter(true);
        m_table.createDataSet();
        m_keys.createDataSet();
        // refreshFrom() meets the key rows in this order, which decides which spelling of a pair
        // comes first and how the new register rows are ordered.
        m_keys.setIndexFieldNames(QStringLiteral("Group; Owner; KeyID"));
    }

    void addKeyRow(const QString &config, const QString &keyId, int group, const QVariant &owner)
    {
        m_keys.append();
        m_keys.setValue(u"DeviceConfigID", config);
        m_keys.setValue(u"KeyID", keyId);
        m_keys.setValue(u"Group", group);
        m_keys.setValue(u"Owner", owner);
        m_keys.post();
    }
    void showConfiguration(const QString &name)
    {
        m_keys.setFilter(QStringLiteral("DeviceConfigID = ") + quotedFilterValue(name));
        m_keys.setFiltered(true);
    }
    // Reads the rows the table shows at the moment, so a filter narrows the result. A null owner
    // becomes an empty text, which leaves the identifier with a trailing space.
    QStringList pairs() const
    {
        QStringList texts;
        for (int row = 0; row < m_table.recordCount(); ++row)
            texts << m_table.valueAt(row, 0).toString() + u' ' + m_table.valueAt(row, 1).toString();
        return texts;
    }

    // Members are built in the order they are declared: the tables first, then the RecordTables
    // that refer to them, then the register.
    Table m_table{QStringLiteral("cdsKeysDatabase"), ConfigStore::registerFields()};
    Table m_keys{QStringLiteral("cdsConfigKeys"), ConfigStore::keyFields()};
    RecordTable<RegisterRecord> m_rows{m_table};
    RecordTable<KeyRecord> m_keyRows{m_keys};
    KeysRegister m_register{m_rows};
};

TEST_F(RegisterTest, APairIsHeldOnceWhateverItsLetterCase)
{
    // The letter E in the serial number gives toLower() something to change; with digits alone the
    // letter case of the key would go untested.
    const QString key = validKeyId(0x598E16);
    EXPECT_TRUE(m_register.notePair(key, QStringLiteral("O'Brien"), kMorning));
    EXPECT_FALSE(m_register.notePair(key, QStringLiteral("o'brien"), kNoon));
    EXPECT_FALSE(m_register.notePair(key.toLower(), QStringLiteral("O'BRIEN"), kNoon));
    EXPECT_TRUE(m_register.notePair(key, QStringLiteral("Petar"), kNoon)) << "a key may have several owners";
    EXPECT_TRUE(m_register.notePair(validKeyId(7), QStringLiteral("Petar"), kNoon)) << "an owner several keys";
    EXPECT_EQ(m_table.recordCount(), 3);
    m_table.first();
    EXPECT_EQ(m_table.value(u"Owner").toString(), QStringLiteral("O'Brien"));
    EXPECT_EQ(m_table.value(u"Created").toDateTime(), kMorning);
    EXPECT_TRUE(m_register.holdsPair(key, QStringLiteral("o'BRIEN")));
    EXPECT_FALSE(m_register.holdsPair(key, QStringLiteral("O'Brie")));
}

// Which pairs count as one: letter case of any script folds, the seam between the two texts stays.
TEST_F(RegisterTest, PairsAreTheSameByFoldedCaseAndNeverAcrossTheirSeam)
{
    struct Case
    {
        const char *keyId, *owner, *otherKeyId, *otherOwner;
        bool same;
    };
    // Joined without a seam, the first case would match: AB-1 and C, like A and B-1C, give AB-1C.
    // U+10400 and U+10428 are the capital and small form of one letter, stored as D801 DC00 and
    // D801 DC28, so folding has to work on whole code points, not on single QChars. U+10401 also
    // begins with D801 and still differs. The sharp s does not count as SS.
    const Case cases[] = {
        {"AB-1", "C", "A", "B-1C", false},
        {"AB-1", "", "AB-", "1", false},
        {"ab-1", "\u0160\u0107epan \u0110uri\u0107", "AB-1", "\u0161\u0106EPAN \u0111URI\u0106", true},
        {"X", "\U00010400", "x", "\U00010428", true},
        {"X", "\U00010400", "X", "\U00010401", false},
        {"X", "Stra\u00DFe", "X", "STRASSE", false},
    };
    for (const Case &c : cases) {
        m_table.emptyDataSet();
        ASSERT_TRUE(m_register.notePair(QString::fromUtf8(c.keyId), QString::fromUtf8(c.owner), kMorning));
        EXPECT_EQ(m_register.holdsPair(QString::fromUtf8(c.otherKeyId), QString::fromUtf8(c.otherOwner)), c.same)
            << c.keyId << " " << c.owner << " / " << c.otherKeyId << " " << c.otherOwner;
    }
}

TEST_F(RegisterTest, DeletingARowLetsItsPairInAgain)
{
    const QString key = validKeyId(1);
    ASSERT_TRUE(m_register.notePair(key, QStringLiteral("Ana"), kMorning));
    ASSERT_TRUE(m_register.notePair(validKeyId(2), QStringLiteral("Ana"), kMorning));
    m_table.first();
    m_register.deleteCurrentRow();
    EXPECT_FALSE(m_register.holdsPair(key, QStringLiteral("Ana")));
    EXPECT_TRUE(m_register.holdsPair(validKeyId(2), QStringLiteral("ana")));
    EXPECT_TRUE(m_register.notePair(key, QStringLiteral("ANA"), kNoon));
    m_table.setFilter(QStringLiteral("Owner = 'nobody'"));
    m_table.setFiltered(true);
    m_register.deleteCurrentRow(); // the register as filtered shows no row
    m_table.setFiltered(false);
    EXPECT_EQ(m_table.recordCount(), 2);
}

TEST_F(RegisterTest, TheIndexFollowsChangesMadeBesideIt)
{
    const QString key = validKeyId(3);
    // Asked while the table is empty, so that an index built at this point is out of date after
    // the insert below, which bypasses the register.
    EXPECT_FALSE(m_register.holdsPair(key, QStringLiteral("Ana")));
    m_table.insertRows({key, QStringLiteral("Ana"), kMorning}); // as a load would
    EXPECT_TRUE(m_register.holdsPair(key, QStringLiteral("ana")));
    m_table.emptyDataSet();
    EXPECT_FALSE(m_register.holdsPair(key, QStringLiteral("Ana")));
}

TEST_F(RegisterTest, RefreshNotesEveryConfigurationsPairsOnceAndKeepsTheKeyList)
{
    // In index order the refresh meets key 4 (already noted), key 3 without an owner, key 2 of
    // Ana, key 1 of PETAR and, in group 2, key 1 of Petar. The last differs from PETAR by case
    // alone, so three pairs are new and the spelling from Garaza stays.
    addKeyRow(QStringLiteral("Ulaz"), validKeyId(1), 2, QStringLiteral("Petar"));
    addKeyRow(QStringLiteral("Ulaz"), validKeyId(2), 1, QStringLiteral("Ana"));
    addKeyRow(QStringLiteral("Garaza"), validKeyId(1), 1, QStringLiteral("PETAR"));
    addKeyRow(QStringLiteral("Garaza"), validKeyId(3), 1, QVariant());
    addKeyRow(QStringLiteral("O'Brien"), validKeyId(4), 0, QStringLiteral("O'Brien"));
    ASSERT_TRUE(m_register.notePair(validKeyId(4), QStringLiteral("o'brien"), kMorning));
    // The filter leaves two of the five key rows in view. The refresh must read past it and then
    // put it back.
    showConfiguration(QStringLiteral("Ulaz"));
    const QString keyFilter = m_keys.filter();

    EXPECT_EQ(m_register.refreshFrom(m_keyRows, kNoon), std::optional<int>(3));
    // In the key rows' order: group 1 first, then by owner.
    EXPECT_EQ(pairs(), (QStringList{validKeyId(4) + " o'brien", validKeyId(3) + " ", validKeyId(2) + " Ana",
                                    validKeyId(1) + " PETAR"}));
    // pairs() shows null and empty alike, so the owner of the second row, key 3, is looked at
    // directly.
    EXPECT_TRUE(m_table.valueAt(1, 1).isNull()) << "a key row without an owner gives a pair without one";
    m_table.last();
    EXPECT_EQ(m_table.value(u"Created").toDateTime(), kNoon);
    EXPECT_EQ(m_keys.filter(), keyFilter);
    EXPECT_TRUE(m_keys.isFiltered());
    EXPECT_EQ(m_keys.recordCount(), 2);

    // Zero means that there were key rows but no new pair; a key list without rows gives nullopt
    // instead.
    EXPECT_EQ(m_register.refreshFrom(m_keyRows, kNoon), std::optional<int>(0));
    EXPECT_EQ(m_keys.recordCount(), 2);
    const QStringList refreshed = pairs();
    m_keys.emptyDataSet();
    EXPECT_EQ(pairs(), refreshed) << "the register keeps texts of its own";
}

// The index counts the register's rows, not the key rows a refresh went through.
TEST_F(RegisterTest, APairTakenInByARefreshAndDeletedMayBeNotedAgain)
{
    // Key 1 stands in two key rows; key 2 is noted in the register and stands in one key row. An
    // index that counted each of these would still hold both pairs after their register rows are
    // deleted.
    addKeyRow(QStringLiteral("Ulaz"), validKeyId(1), 1, QStringLiteral("Petar"));
    addKeyRow(QStringLiteral("Garaza"), validKeyId(1), 1, QStringLiteral("petar"));
    ASSERT_TRUE(m_register.notePair(validKeyId(2), QStringLiteral("Ana"), kMorning));
    addKeyRow(QStringLiteral("Garaza"), validKeyId(2), 1, QStringLiteral("Ana"));
    ASSERT_EQ(m_register.refreshFrom(m_keyRows, kNoon), std::optional<int>(1));
    for (int row = 0; row < 2; ++row) {
        m_table.first();
        m_register.deleteCurrentRow();
    }
    EXPECT_FALSE(m_register.holdsPair(validKeyId(1), QStringLiteral("Petar")));
    EXPECT_FALSE(m_register.holdsPair(validKeyId(2), QStringLiteral("Ana")));
    EXPECT_TRUE(m_register.notePair(validKeyId(1), QStringLiteral("PETAR"), kNoon));
}

TEST_F(RegisterTest, RefreshWithoutAnyKeyRowReportsNothing)
{
    showConfiguration(QStringLiteral("nemogu@aVarijant@"));
    EXPECT_EQ(m_register.refreshFrom(m_keyRows, kNoon), std::nullopt);
    EXPECT_TRUE(m_keys.isFiltered());
    EXPECT_TRUE(m_table.isEmpty());
}

TEST(RegisterSearchFilter, BuildsPrefixTermsFromWhatTheFieldsHold)
{
    // A complete part, two characters for the first and twelve for the second, gets a hyphen after
    // it: F6 gives F6-*, but F gives F*. The key term needs the first part, since a prefix cannot
    // begin in the middle, so a serial number alone adds none. Apostrophes are doubled inside the
    // quoted value.
    const struct
    {
        KeyIdParts parts;
        const char *owner;
        const char *expression;
    } cases[] = {
        {{}, "", ""},
        {{"F", "", ""}, "", "KeyID = 'F*'"},
        {{"F6", "", ""}, "", "KeyID = 'F6-*'"},
        {{"F6", "0000", ""}, "pe", "KeyID = 'F6-0000*' and Owner = 'pe*'"},
        {{"F6", "000000598E16", ""}, "", "KeyID = 'F6-000000598E16-*'"},
        {{"F6", "000000598E16", "0"}, "", "KeyID = 'F6-000000598E16-0*'"},
        {{"F6", "0000", "01"}, "", "KeyID = 'F6-000001*'"},
        {{"", "000000598E16", "01"}, "", ""},
        {{"", "000000598E16", ""}, "Ana", "Owner = 'Ana*'"},
        {{}, "O'Brien", "Owner = 'O''Brien*'"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RegisterSearchFilter(c.parts, QString::fromUtf8(c.owner)), QString::fromUtf8(c.expression))
            << c.expression;
}

TEST_F(RegisterTest, SearchFilterFindsOwnersByPrefixInAnyCase)
{
    // "Spera" contains "pe" but does not begin with it, which tells a prefix search from a search
    // anywhere in the name.
    for (const char *owner : {"Petar", "PERA", "Ana", "O'Brien", "Spera"})
        ASSERT_TRUE(m_register.notePair(validKeyId(0x1000), QString::fromUtf8(owner), kMorning)) << owner;
    m_table.setFilter(RegisterSearchFilter({}, QStringLiteral("pe")));
    m_table.setFiltered(true);
    EXPECT_EQ(pairs(), (QStringList{validKeyId(0x1000) + " Petar", validKeyId(0x1000) + " PERA"}));
    m_table.setFilter(RegisterSearchFilter({}, QStringLiteral("o'b")));
    EXPECT_EQ(pairs(), QStringList{validKeyId(0x1000) + " O'Brien"});
}

} // namespace
