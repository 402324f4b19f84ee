/*
 * Runs the key list commands on a ConfigStore filled by the fixture. The key table holds the keys
 * of all configurations, and its filter narrows it to the current one; the commands work on the
 * row the table stands on, so a test first selects a configuration, then a key, then calls a
 * command and reads the list back. Copy and cut fill the clipboard, captioned changes go onto the
 * undo list, and undo takes back the newest of these and marks the clipboard as empty.
 */
#include "configcommands.h"
#include "configstore.h"
#include "keylistcommands.h"
#include "keytestutil.h"

#include <gtest/gtest.h>

using namespace pelu;
using namespace pelu::test;

namespace {

// Two configurations, Ulaz with three keys and Garaza with one; Ulaz is current.
class KeyListTest : public ::testing::Test
{
protected:
    KeyListTest()
    {
        addConfiguration(QStringLiteral("Garaza"), 512);
        // With three keys to start with, a capacity of 4 leaves room for exactly one more.
        addConfiguration(QStringLiteral("Ulaz"), 4);
        addKey(QStringLiteral("Ulaz"), validKeyId(1), 1, QStringLiteral("Ana"));
        addKey(QStringLiteral("Ulaz"), validKeyId(2), 1, QStringLiteral("O'Brien"));
        addKey(QStringLiteral("Ulaz"), validKeyId(3), 2, QStringLiteral("Petar"));
        addKey(QStringLiteral("Garaza"), validKeyId(9), 5, QStringLiteral("Zoran"));
        keys().mergeChangeLog();
        // The expected lists depend on this order: group first, then owner. A key added with group
        // 0 therefore appears before Ana in group 1, and one with group 4 after Petar in group 2.
        keys().setIndexFieldNames(QStringLiteral("Group; Owner; KeyID"));
        settings().setIndexFieldNames(QStringLiteral("DeviceConfigID"));
        select(QStringLiteral("Ulaz"));
    }

    Table &settings() { return m_store.cdsConfigSettings(); }
    Table &keys() { return m_store.cdsConfigKeys(); }

    void addConfiguration(const QString &name, int maxKeys)
    {
        settings().append();
        settings().setValue(u"DeviceConfigID", name);
        settings().setValue(u"MaxKeys", maxKeys);
        settings().post();
    }
    void addKey(const QString &config, const QString &keyId, int group, const QString &owner)
    {
        keys().append();
        keys().setValue(u"DeviceConfigID", config);
        keys().setValue(u"KeyID", keyId);
        keys().setValue(u"Group", group);
        keys().setValue(u"Owner", owner);
        keys().post();
    }
    // Makes the configuration current and the key list show its keys, as the main window does.
    void select(const QString &name)
    {
        // Leaves the settings standing on the match. A name that no configuration has runs to the
        // end, and the filter set below then leaves an empty key list.
        for (settings().first(); !settings().eof(); settings().next()) {
            if (settings().value(u"DeviceConfigID").toString() == name)
                break;
        }
        keys().setFilter(ConfigStore::configurationFilter(name));
        keys().setFiltered(true);
    }
    // Searches the filtered list only, so the configuration of the key has to be selected first. A
    // key that is not found fails the test but does not stop it.
    void selectKey(const QString &keyId)
    {
        for (keys().first(); !keys().eof(); keys().next()) {
            if (keys().value(u"KeyID").toString() == keyId)
                return;
        }
        ADD_FAILURE() << "no key " << keyId.toStdString();
    }
    // The key list as identifier and owner, in its order.
    QStringList keyList()
    {
        // Rows are read by index instead of stepping with next(), so the row the commands work on
        // is not walked along the list.
        QStringList rows;
        for (int row = 0; row < keys().recordCount(); ++row)
            rows << keys().valueAt(row, 1).toString() + u' ' + keys().valueAt(row, 3).toString();
        return rows;
    }
    QString key(int serial, const char *owner) { return validKeyId(serial) + u' ' + QString::fromUtf8(owner); }

    // Declared before m_commands, which is built from the store, the clipboard and the undo list:
    // members are constructed in the order of declaration and destroyed in reverse.
    ConfigStore m_store;
    KeyClipboard m_clipboard;
    KeyUndoList m_undoList;
    KeyListCommands m_commands{m_store, m_clipboard, m_undoList};
};

// Adding the key makes 4 of 4, so the room is gone. Switching to Garaza gives room again, because
// the count and the capacity both follow the current configuration.
TEST_F(KeyListTest, RoomIsCountedAgainstTheCurrentCapacity)
{
    EXPECT_TRUE(m_commands.hasRoomForKey());
    m_commands.addKey(validKeyId(4), 3, QStringLiteral("Zika"));
    EXPECT_FALSE(m_commands.hasRoomForKey()) << "4 keys of 4";
    EXPECT_TRUE(m_undoList.isEmpty()) << "adding pushes no caption";
    select(QStringLiteral("Garaza"));
    EXPECT_TRUE(m_commands.hasRoomForKey());
}

// Key 9 belongs to Garaza and is found while Ulaz is shown, and the list still has its three rows
// afterwards. The comparison is exact: the lower-case form of a used identifier is not found, so
// callers have to pass upper-case digits.
TEST_F(KeyListTest, AnIdentifierInUseAnywhereIsFoundWithoutWideningTheKeyList)
{
    EXPECT_TRUE(m_commands.keyIdInUse(validKeyId(9)));
    EXPECT_TRUE(m_commands.keyIdInUse(validKeyId(1)));
    EXPECT_FALSE(m_commands.keyIdInUse(validKeyId(4)));
    EXPECT_FALSE(m_commands.keyIdInUse(validKeyId(1).toLower()));
    EXPECT_EQ(keyList().size(), 3);
}

// The caption of an edit names the new owner, "Ana Maria", not the one replaced. The four changes
// push one caption each, which gives the size of 4 at the end. Pasting straight after the cut
// works because the configuration no longer holds that identifier.
TEST_F(KeyListTest, CaptionsNameTheOwnerWithQuotesDoubled)
{
    selectKey(validKeyId(2));
    m_commands.deleteCurrentKey();
    EXPECT_EQ(m_undoList.newestCaption(), "Otkazi (Undo) -> Izbrisi (Delete) -> Vlasnik: 'O''Brien'");
    selectKey(validKeyId(1));
    m_commands.changeCurrentKey(QStringLiteral("Ana Maria"), 7);
    EXPECT_EQ(m_undoList.newestCaption(), "Otkazi (Undo) -> Izmeni (Edit) -> Vlasnik: 'Ana Maria'");
    m_commands.cutCurrentKey();
    EXPECT_EQ(m_undoList.newestCaption(), "Otkazi (Undo) -> Iseci (Cut) -> Vlasnik: 'Ana Maria'");
    EXPECT_TRUE(m_commands.pasteKey());
    EXPECT_EQ(m_undoList.newestCaption(), "Otkazi (Undo) -> Nalepi (Paste) -> Vlasnik: 'Ana Maria'");
    EXPECT_EQ(m_undoList.size(), 4);
}

TEST_F(KeyListTest, CopyPasteDeleteThenTwoUndos)
{
    selectKey(validKeyId(3));
    m_commands.copyCurrentKey();
    select(QStringLiteral("Garaza"));
    ASSERT_TRUE(m_commands.pasteKey());
    EXPECT_EQ(keyList(), (QStringList{key(3, "Petar"), key(9, "Zoran")}));
    selectKey(validKeyId(9));
    m_commands.deleteCurrentKey();
    EXPECT_EQ(keyList(), QStringList{key(3, "Petar")});

    // The deletion is the newest captioned change and the paste the one before it, so the first
    // undo restores key 9 and the second removes the pasted key 3. The original in Ulaz is
    // untouched, as a copy leaves its source alone.
    m_commands.undo();
    EXPECT_EQ(keyList(), (QStringList{key(3, "Petar"), key(9, "Zoran")}));
    EXPECT_EQ(keys().value(u"KeyID").toString(), validKeyId(9)) << "the restored key is current";
    EXPECT_FALSE(m_clipboard.held);
    m_commands.undo();
    EXPECT_EQ(keyList(), QStringList{key(9, "Zoran")});
    EXPECT_TRUE(m_undoList.isEmpty());
    select(QStringLiteral("Ulaz"));
    EXPECT_EQ(keyList().size(), 3);
}

// Undo of a cut takes back the cut itself, not the change before it.
TEST_F(KeyListTest, UndoOfACutBringsTheKeyBack)
{
    selectKey(validKeyId(1));
    m_commands.changeCurrentKey(QStringLiteral("Ana Maria"), 1);
    selectKey(validKeyId(3));
    m_commands.cutCurrentKey();
    EXPECT_EQ(keyList(), (QStringList{key(1, "Ana Maria"), key(2, "O'Brien")}));
    EXPECT_TRUE(m_clipboard.held);

    // Two captions are on the list, the edit and the cut. The first undo uses up the cut and
    // leaves a size of 1; the second turns "Ana Maria" back into "Ana".
    m_commands.undo();
    EXPECT_EQ(keyList(), (QStringList{key(1, "Ana Maria"), key(2, "O'Brien"), key(3, "Petar")}));
    EXPECT_EQ(keys().value(u"KeyID").toString(), validKeyId(3)) << "the restored key is current";
    EXPECT_EQ(keys().value(u"Group").toInt(), 2);
    EXPECT_FALSE(m_clipboard.held);
    EXPECT_EQ(m_undoList.size(), 1);
    m_commands.undo();
    EXPECT_EQ(keyList(), (QStringList{key(1, "Ana"), key(2, "O'Brien"), key(3, "Petar")}));
}

// A paste is refused only by the configuration it goes into; the same identifier may exist in
// another. Key 9 enters Ulaz as the fifth key of a capacity of 4, so a caller that cares about the
// limit has to ask hasRoomForKey itself.
TEST_F(KeyListTest, PasteRefusesAnIdentifierTheConfigurationHoldsAndIgnoresTheCapacity)
{
    selectKey(validKeyId(1));
    m_commands.copyCurrentKey();
    EXPECT_FALSE(m_commands.pasteKey());
    EXPECT_EQ(keyList().size(), 3);
    EXPECT_TRUE(m_undoList.isEmpty());
    m_commands.addKey(validKeyId(4), 0, QStringLiteral("Zika"));
    EXPECT_FALSE(m_commands.hasRoomForKey());
    select(QStringLiteral("Garaza"));
    m_commands.copyCurrentKey();
    select(QStringLiteral("Ulaz"));
    ASSERT_TRUE(m_commands.pasteKey());
    EXPECT_EQ(keyList().size(), 5) << "paste does not look at the capacity";
    select(QStringLiteral("Garaza"));
    EXPECT_FALSE(m_commands.pasteKey());
    EXPECT_TRUE(m_clipboard.held) << "the clipboard keeps its key";
}

// A star at the end of a filter text matches any continuation, so a filter built carelessly from
// "Ula*" would show the keys of Ulaz as well, and the paste would be refused as a duplicate.
TEST_F(KeyListTest, AConfigurationWhoseNameEndsInAStarHoldsOnlyItsOwnKeys)
{
    addConfiguration(QStringLiteral("Ula*"), 512);
    selectKey(validKeyId(1));
    m_commands.copyCurrentKey();
    select(QStringLiteral("Ula*"));
    ASSERT_TRUE(keyList().isEmpty());
    EXPECT_TRUE(m_commands.pasteKey()) << "the key of Ulaz is not a key of Ula*";
    EXPECT_EQ(keyList(), QStringList{key(1, "Ana")});
}

TEST_F(KeyListTest, CutOfAnEmptyListDoesNothingAndChangeKeepsIdentifierAndConfiguration)
{
    select(QStringLiteral("nemogu@aVarijant@"));
    m_commands.cutCurrentKey();
    EXPECT_FALSE(m_clipboard.held);
    EXPECT_TRUE(m_undoList.isEmpty());

    select(QStringLiteral("Ulaz"));
    selectKey(validKeyId(2));
    // Group 99 moves the row to the end of the list, yet it stays the current one, which the
    // checks below rely on when they read its fields.
    m_commands.changeCurrentKey(QStringLiteral("Zoran"), 99);
    EXPECT_EQ(keys().value(u"KeyID").toString(), validKeyId(2));
    EXPECT_EQ(keys().value(u"DeviceConfigID").toString(), QStringLiteral("Ulaz"));
    EXPECT_EQ(keys().value(u"Group").toInt(), 99);
    m_commands.undo();
    EXPECT_EQ(keyList(), (QStringList{key(1, "Ana"), key(2, "O'Brien"), key(3, "Petar")}));
}

// Deletes what the filter shows, so Garaza keeps its key. The caption of the earlier single
// deletion goes too; it cannot be undone afterwards.
TEST_F(KeyListTest, DeleteAllEmptiesOnlyTheKeyListAndForgetsEveryCaption)
{
    selectKey(validKeyId(1));
    m_commands.copyCurrentKey();
    m_commands.deleteCurrentKey();
    m_commands.deleteAllKeys();
    EXPECT_TRUE(keyList().isEmpty());
    EXPECT_TRUE(m_undoList.isEmpty());
    EXPECT_FALSE(m_clipboard.held);
    EXPECT_EQ(m_clipboard.keyId, validKeyId(1)) << "marked as holding nothing, its content stays";
    select(QStringLiteral("Garaza"));
    EXPECT_EQ(keyList(), QStringList{key(9, "Zoran")});
}

// A change that pushes no caption (an add, a deleted configuration) may come after the newest
// captioned change: undo takes back the change the caption names and nothing else.
TEST_F(KeyListTest, UndoTakesBackTheNamedChangeEvenWhenNewerChangesFollowedIt)
{
    selectKey(validKeyId(2));
    m_commands.deleteCurrentKey();
    m_commands.addKey(validKeyId(5), 0, QStringLiteral("Novi"));
    m_commands.undo();
    // Novi sorts first with group 0 and is still there: undoing simply the latest change would
    // have removed it and left O'Brien deleted.
    EXPECT_EQ(keyList(), (QStringList{key(5, "Novi"), key(1, "Ana"), key(2, "O'Brien"), key(3, "Petar")}));
}

TEST_F(KeyListTest, UndoNeverBringsBackKeysOfADeletedConfiguration)
{
    selectKey(validKeyId(2));
    m_commands.deleteCurrentKey();
    selectKey(validKeyId(1));
    m_commands.changeCurrentKey(QStringLiteral("Zoran"), 1);
    DeleteCurrentConfiguration(m_store); // Ulaz with its keys
    select(QStringLiteral("Garaza"));
    m_commands.copyCurrentKey();
    // Both undos find nothing to apply to: the edited key no longer exists, and the deleted one
    // would return to a configuration that is gone.
    m_commands.undo(); // the edit of a key that is gone
    m_commands.undo(); // the deletion of a key of Ulaz
    EXPECT_EQ(keyList(), QStringList{key(9, "Zoran")});
    // The filter is lifted because a key restored under Ulaz would be hidden while Garaza is
    // shown.
    keys().setFiltered(false);
    EXPECT_EQ(keyList(), QStringList{key(9, "Zoran")});
}

// Restoring the deleted row would give Ulaz the same identifier twice, so the new key with its
// owner stays as it is. The caption is used up all the same.
TEST_F(KeyListTest, UndoOfADeletionLeavesAKeyThatWasAddedAgainAlone)
{
    selectKey(validKeyId(2));
    m_commands.deleteCurrentKey();
    m_commands.addKey(validKeyId(2), 4, QStringLiteral("Novi"));
    m_commands.undo();
    EXPECT_EQ(keyList(), (QStringList{key(1, "Ana"), key(3, "Petar"), key(2, "Novi")}));
    EXPECT_TRUE(m_undoList.isEmpty());
}

} // namespace
