/*
 * Fills a ConfigStore with 200 configurations that share one key serial, then checks the searches
 * and the revoke that work across all configurations instead of only the one on show. The
 * fixture's constructor loads the rows, sorts both tables and narrows the key list to the first
 * configuration, so each test can tell stored rows from visible ones. Undo runs through
 * KeyListCommands, built on the same store and undo list that RevokeKeyAcross receives. The last
 * test needs no store and checks row removal and undo on a bare Table.
 */
#include "configstore.h"
#include "keylistcommands.h"
#include "keysacross.h"
#include "keytestutil.h"

#include <gtest/gtest.h>

using namespace pelu;
using namespace pelu::test;

namespace {

QString configName(int number)
{
    // Padding to three digits keeps text order equal to numeric order: 7 gives "Vrata 007", which
    // sorts before "Vrata 010". The tests rely on this when they read results by position.
    return QStringLiteral("Vrata %1").arg(number, 3, 10, QLatin1Char('0'));
}

// 200 configurations of five keys each (serials 1000*n+1..5, owners "Stanar n k", groups k), the
// key of serial 7 in every configuration (owner "O'Brien", group 9), the key of serial 8 in
// "Vrata 042" only, and key rows of a name without a settings row that hold both. "Vrata 000" is
// current.
class KeysAcrossTest : public ::testing::Test
{
protected:
    static constexpr int kConfigurations = 200;

    KeysAcrossTest()
    {
        std::vector<ConfigurationRecord> configurations;
        std::vector<KeyRecord> keys;
        for (int n = 0; n < kConfigurations; ++n) {
            configurations.push_back({.DeviceConfigID = configName(n), .MaxKeys = 512});
            for (int k = 1; k <= 5; ++k)
                keys.push_back({.DeviceConfigID = configName(n),
                                .KeyID = validKeyId(quint64(1000 * n + k)),
                                .Group = k,
                                .Owner = QStringLiteral("Stanar %1 %2").arg(n).arg(k)});
            keys.push_back({.DeviceConfigID = configName(n),
                            .KeyID = validKeyId(7),
                            .Group = 9,
                            .Owner = QStringLiteral("O'Brien")});
        }
        keys.push_back({.DeviceConfigID = configName(42), .KeyID = validKeyId(8), .Group = 0, .Owner = "Ana"});
        for (quint64 serial : {7, 8})
            keys.push_back({.DeviceConfigID = "Bez podesavanja", .KeyID = validKeyId(serial), .Owner = "Ana"});
        m_store.settingsRows().append(configurations);
        m_store.keyRows().append(keys);
        // Runs after the append so that the loaded key rows count as base data and not as changes
        // made by a test.
        m_store.cdsConfigKeys().mergeChangeLog();
        m_store.cdsConfigSettings().setIndexFieldNames(QStringLiteral("DeviceConfigID"));
        // This order decides the slot numbers the tests expect: group comes first, so the shared
        // key in group 9 follows groups 1 to 5.
        m_store.cdsConfigKeys().setIndexFieldNames(QStringLiteral("Group; Owner; KeyID"));
        m_store.cdsConfigSettings().first();
        m_store.cdsConfigKeys().setFilter(ConfigStore::configurationFilter(configName(0)));
        m_store.cdsConfigKeys().setFiltered(true);
    }

    // Counts stored rows whatever the filter hides. A fresh fixture holds 200 * 6 + 1 + 2 = 1203,
    // while the filtered key list shows 6.
    int storedKeys()
    {
        int count = 0;
        m_store.cdsConfigKeys().forEachStoredRow([&](RowView, Table::RowChange) { ++count; });
        return count;
    }

    ConfigStore m_store;
    KeyClipboard m_clipboard;
    // Must be the same list for RevokeKeyAcross and KeyListCommands, otherwise commands.undo()
    // would not find the revoke.
    KeyUndoList m_undoList;
};

TEST_F(KeysAcrossTest, FindsAKeyInNoneOneOrEveryConfigurationWithItsSlotAndLeavesTheKeyListAlone)
{
    EXPECT_TRUE(FindKeyAcross(m_store, validKeyId(999999)).empty());

    // The id is searched in lower case but expected back as stored, so matching ignores letter
    // case and the result carries the row's own spelling.
    const std::vector<KeyHolding> once = FindKeyAcross(m_store, validKeyId(8).toLower());
    ASSERT_EQ(once.size(), 1u) << "the row without a settings row is left out";
    EXPECT_EQ(once[0], (KeyHolding{configName(42), validKeyId(8), 0, "Ana", 1})) << "group 0 sorts first";

    const std::vector<KeyHolding> everywhere = FindKeyAcross(m_store, validKeyId(7));
    ASSERT_EQ(everywhere.size(), size_t(kConfigurations));
    EXPECT_EQ(everywhere.front().configuration, configName(0));
    EXPECT_EQ(everywhere.back().configuration, configName(199));
    EXPECT_EQ(everywhere.front().slot, 6) << "after the keys of groups 1 to 5";
    EXPECT_EQ(everywhere[42].slot, 7) << "after the key of group 0 too";
    EXPECT_EQ(everywhere.front().group, 9);

    EXPECT_EQ(m_store.cdsConfigKeys().recordCount(), 6) << "the key list still shows the current configuration";
}

TEST_F(KeysAcrossTest, FindsAnOwnerByTheRegistersPrefixRule)
{
    // The text must match the start of the owner, with a trailing space counted as part of it.
    // Empty text finds nothing instead of everything, and "*" is no wildcard. "Ana" owns three
    // stored rows, but two lack a settings row, which leaves one.
    const struct
    {
        const char *text;
        size_t found;
    } cases[] = {
        {"o'b", kConfigurations}, // a quote inside the text, letter case ignored
        {"O'Brien", kConfigurations},
        {"O'Briens", 0},
        {"stanar 42 ", 5},
        {"Stanar 1", 5 * 111}, // 1, 10..19, 100..199
        {"", 0},
        {"Ana", 1},
        {"*", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FindOwnerAcross(m_store, QString::fromUtf8(c.text)).size(), c.found) << c.text;
}

TEST_F(KeysAcrossTest, RevokeRemovesTheKeyEverywhereAsOneChangeThatOneUndoTakesBack)
{
    KeyListCommands commands(m_store, m_clipboard, m_undoList);
    const int before = storedKeys();

    EXPECT_TRUE(RevokeKeyAcross(m_store, m_undoList, validKeyId(999999)).empty());
    EXPECT_TRUE(m_undoList.isEmpty()) << "nothing to take back";

    const std::vector<QString> once = RevokeKeyAcross(m_store, m_undoList, validKeyId(8));
    EXPECT_EQ(once, std::vector<QString>{configName(42)});
    const std::vector<QString> everywhere = RevokeKeyAcross(m_store, m_undoList, validKeyId(7).toLower());
    ASSERT_EQ(everywhere.size(), size_t(kConfigurations));
    EXPECT_EQ(everywhere.front(), configName(0));
    EXPECT_EQ(m_undoList.newestCaption(), "Otkazi (Undo) -> Povuci kljuc (Revoke) -> Kljuc: '" + validKeyId(7) + "'");
    // 1203 - 1 - 200 leaves 1002 rows, among them both rows of the name without settings.
    EXPECT_EQ(storedKeys(), before - 1 - kConfigurations) << "the rows without a settings row stay";
    EXPECT_EQ(m_store.cdsConfigKeys().recordCount(), 5) << "the key list follows";
    EXPECT_TRUE(FindKeyAcross(m_store, validKeyId(7)).empty());

    // Undo goes newest first, so serial 7 returns in all 200 configurations while serial 8 stays
    // revoked until the second call.
    commands.undo();
    EXPECT_EQ(FindKeyAcross(m_store, validKeyId(7)).size(), size_t(kConfigurations)) << "one undo, every door";
    EXPECT_EQ(m_store.cdsConfigKeys().recordCount(), 6);
    EXPECT_TRUE(FindKeyAcross(m_store, validKeyId(8)).empty()) << "the older revoke is still in force";
    commands.undo();
    EXPECT_EQ(storedKeys(), before);
    EXPECT_TRUE(m_undoList.isEmpty());
}

TEST_F(KeysAcrossTest, UndoOfARevokeLeavesOutDoorsThatAreGoneOrHoldTheKeyAgain)
{
    KeyListCommands commands(m_store, m_clipboard, m_undoList);
    ASSERT_EQ(RevokeKeyAcross(m_store, m_undoList, validKeyId(7)).size(), size_t(kConfigurations));

    // "Vrata 000" (current) gets the key again by hand; "Vrata 001" is deleted.
    commands.addKey(validKeyId(7), 3, QStringLiteral("Novi vlasnik"));
    Table &settings = m_store.cdsConfigSettings();
    settings.next();
    // Stops the test here if the cursor is elsewhere, since remove() deletes whichever row is
    // current.
    ASSERT_EQ(m_store.settingsRows().current().DeviceConfigID, configName(1));
    settings.remove();

    commands.undo();
    const std::vector<KeyHolding> found = FindKeyAcross(m_store, validKeyId(7));
    // The undo restores 198 rows, skipping the two changed configurations; the key added by hand
    // makes 199.
    ASSERT_EQ(found.size(), size_t(kConfigurations - 1));
    EXPECT_EQ(found.front().owner, "Novi vlasnik") << "held once, by the key added by hand";
    EXPECT_EQ(found[1].configuration, configName(2));
}

TEST(TableRemoveStoredRows, DeletesRowsOutsideTheViewAndKeepsTheCurrentRow)
{
    Table table(QStringLiteral("t"), {{"Name", FieldType::String, 10}, {"Number", FieldType::Integer}});
    table.createDataSet();
    for (int n = 0; n < 6; ++n) {
        table.append();
        table.setValue(u"Name", n % 2 ? QStringLiteral("odd") : QStringLiteral("even"));
        table.setValue(u"Number", n);
        table.post();
    }
    table.setFilter(QStringLiteral("Name = 'even'"));
    table.setFiltered(true);
    // Positions count from zero within the filtered view of 0, 2 and 4, so this selects Number 2.
    table.moveTo(1); // 2
    const int numberField = table.fieldIndex(u"Number");
    // Matches 0, which is visible, and 3, which the filter hides. The returned ids are kept for
    // undoChange below.
    const auto removed = table.removeStoredRows([&](RowView row) { return row[size_t(numberField)].toInt() % 3 == 0; });
    ASSERT_EQ(removed.size(), 2u) << "0 and 3";
    EXPECT_EQ(table.recordCount(), 2);
    EXPECT_EQ(table.value(u"Number").toInt(), 2);

    // Deleting the current row moves to its neighbour; undo of each entry brings its row back.
    (void)table.removeStoredRows([&](RowView row) { return row[size_t(numberField)].toInt() == 2; });
    EXPECT_EQ(table.value(u"Number").toInt(), 4);
    EXPECT_TRUE(table.removeStoredRows([](RowView) { return false; }).empty());
    // Takes the changes back in reverse order, newest first.
    for (auto id = removed.rbegin(); id != removed.rend(); ++id)
        EXPECT_TRUE(table.undoChange(*id));
    EXPECT_EQ(table.recordCount(), 2) << "0 and 4";
    table.setFiltered(false);
    // Rows 0, 1, 3, 4 and 5 remain; the removal of 2 was never undone because its id was
    // discarded.
    EXPECT_EQ(table.recordCount(), 5);
}

} // namespace
