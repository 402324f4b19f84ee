/*
 * Checks the typed record layer over the store's tables: records go in through append and
 * postCurrent and come out through at, current and rows, while the same rows are inspected through
 * the Table underneath. Both sides share one table, so its cursor, filter and open edit decide
 * what the record side reads and posts. The tests insist that empty and absent values stay
 * distinct and that a value that does not fit leaves the table untouched.
 */
#include "commanderror.h"
#include "configstore.h"
#include "datapacket.h"
#include "fieldvalue.h"
#include "storetestutil.h"

#include <gtest/gtest.h>

using namespace pelu;
using namespace pelu::test;

namespace {

const ConfigurationRecord kUlaz{.DeviceConfigID = "Ulaz",
                                .Memo = "prvi red\r\ndrugi red",
                                .DeviceModel = "PELU-20USB",
                                .MaxKeys = 512,
                                .Mode = 1,
                                .OnTime = 3,
                                .MinOffTime = 10};

// Held values that are no values at all, beside empty texts and zeros.
const ConfigurationRecord kSparse{.DeviceConfigID = "", .Memo = std::nullopt, .MaxKeys = 0, .Mode = std::nullopt};

TEST(RecordTable, EveryFieldGoesToItsOwnPlaceAndComesBackAsItWas)
{
    ConfigStore store;
    store.settingsRows().append(kUlaz);
    store.settingsRows().append(kSparse);
    Table &settings = store.cdsConfigSettings();
    ASSERT_EQ(settings.recordCount(), 2);
    EXPECT_EQ(settings.recNo(), 1); // the last row appended is current
    EXPECT_EQ(store.settingsRows().at(0), kUlaz);
    EXPECT_EQ(settings.valueAt(0, settings.fieldIndex(u"OnTime")), QVariant(3));
    EXPECT_EQ(settings.valueAt(0, settings.fieldIndex(u"Memo")), QVariant(QString("prvi red\r\ndrugi red")));

    const ConfigurationRecord sparse = store.settingsRows().current();
    EXPECT_EQ(sparse, kSparse);
    EXPECT_EQ(sparse.DeviceConfigID, QString(""));
    EXPECT_FALSE(sparse.Memo.has_value());
    EXPECT_EQ(sparse.MaxKeys, 0);
    EXPECT_FALSE(sparse.Mode.has_value());
    // A packet writes values only: the empty name and the zero are there, the empty fields are not.
    const QByteArray packet = packetBytes(settings);
    EXPECT_TRUE(packet.contains(R"(<ROW RowState="4" DeviceConfigID="" MaxKeys="0"/>)")) << packet.toStdString();
}

// Both kinds share one table, and DataType in column 1 tells them apart. The records here do not
// set it; appending through the matching row view does.
TEST(RecordTable, StoreRowsCarryTheirKindAndKeepTheFieldsApart)
{
    ConfigStore store;
    Table &staged = store.cdsConfigs();
    staged.createDataSet();
    const KeyRecord key{.DeviceConfigID = "Ulaz", .KeyID = "F6-000000598E16-01", .Group = 7, .Owner = "Petar"};
    store.stagedSettingsRows().append(kUlaz);
    store.stagedKeyRows().append(std::vector<KeyRecord>{key, key});

    ASSERT_EQ(staged.recordCount(), 3);
    const QStringList kinds{staged.valueAt(0, 1).toString(), staged.valueAt(1, 1).toString(),
                            staged.valueAt(2, 1).toString()};
    EXPECT_EQ(kinds, (QStringList{"Settings", "Keys", "Keys"}));
    // A settings row has no key fields, a key row no settings fields.
    EXPECT_EQ(store.stagedKeyRows().at(0), KeyRecord{.DeviceConfigID = "Ulaz"});
    // Row 1 is a key row. at goes by position and does not check the kind, so only the shared
    // DeviceConfigID has a value.
    EXPECT_EQ(store.stagedSettingsRows().at(1), ConfigurationRecord{.DeviceConfigID = "Ulaz"});

    // rows and current follow the table's filter. Without it, rows would also turn the settings
    // row into a nearly empty KeyRecord.
    staged.setFilter(ConfigStore::keysFilter());
    staged.setFiltered(true);
    EXPECT_EQ(store.stagedKeyRows().rows(), (std::vector<KeyRecord>{key, key}));
    // Filtering is still switched on, so the new expression applies at once and the one settings
    // row becomes current.
    staged.setFilter(ConfigStore::settingsFilter());
    EXPECT_EQ(store.stagedSettingsRows().current(), kUlaz);
}

TEST(RecordTable, AValueThatDoesNotFitChangesNothing)
{
    ConfigStore store;
    const KeyRecord key{.DeviceConfigID = "Ulaz", .KeyID = "F6-000000598E16-01", .Group = 7, .Owner = "Petar"};
    store.keyRows().append(key);
    Table &keys = store.cdsConfigKeys();
    const int changes = keys.changeCount();

    KeyRecord tooBig = key;
    tooBig.Group = 70000; // a word holds at most 65535
    // A batch is all or nothing: the first key fits, yet it must not stay once the second is
    // refused, so the count is still 1.
    EXPECT_THROW(store.keyRows().append(std::vector<KeyRecord>{key, tooBig}), CommandError);
    EXPECT_EQ(keys.recordCount(), 1);
    // A refused post must also end the edit it needed, or the table would not be back in Browse.
    EXPECT_THROW(store.keyRows().postCurrent(tooBig), CommandError);
    EXPECT_EQ(keys.state(), Table::State::Browse);
    EXPECT_EQ(store.keyRows().current(), key);
    EXPECT_EQ(keys.changeCount(), changes);

    KeyRecord renamed = key;
    renamed.Owner = "Marko";
    store.keyRows().postCurrent(renamed);
    EXPECT_EQ(store.keyRows().current(), renamed);
    EXPECT_EQ(keys.changeCount(), changes + 1);
}

TEST(RecordTable, AnEditInProgressIsTheOneThatIsPosted)
{
    ConfigStore store;
    store.settingsRows().append(kUlaz);
    Table &settings = store.cdsConfigSettings();
    settings.edit();
    settings.setValue(u"Memo", QStringLiteral("u toku"));
    ConfigurationRecord edited = store.settingsRows().current();
    EXPECT_EQ(edited.Memo, QString("u toku")); // the edit buffer is read
    edited.Mode = 2;
    // Taken while the edit is open. postCurrent has to finish that edit and not begin a second
    // one, so memo and mode together count as one change.
    const int changes = settings.changeCount();
    store.settingsRows().postCurrent(edited);
    EXPECT_EQ(settings.state(), Table::State::Browse);
    EXPECT_EQ(settings.changeCount(), changes + 1);
    EXPECT_EQ(store.settingsRows().current(), edited);
}

TEST(RecordTable, AnEmptyViewGivesARecordWithoutValues)
{
    ConfigStore store;
    // With no current row the result is a record without values, not an error.
    EXPECT_EQ(store.settingsRows().current(), ConfigurationRecord{});
    EXPECT_TRUE(store.keyRows().rows().empty());
    // An empty batch must not post a blank row or log a change.
    store.keyRows().append(std::vector<KeyRecord>{});
    EXPECT_EQ(store.cdsConfigKeys().changeCount(), 0);
}

TEST(RecordTable, RegisterPairsKeepTheirTimeOfDayOrNone)
{
    ConfigStore store;
    store.cdsKeysDatabase().createDataSet();
    const QDateTime when(QDate(2024, 1, 31), QTime(12, 34, 56));
    store.registerRows().append(RegisterRecord{.KeyID = "F6-000000598E16-01", .Owner = "Petar", .Created = when});
    // Created is left out and must come back absent, not as some default date.
    store.registerRows().append(RegisterRecord{.KeyID = "A1-000000000001-01", .Owner = "O'Brien"});
    EXPECT_EQ(store.registerRows().at(0).Created, wallClock(when)); // the time of day kept, whatever the zone
    EXPECT_FALSE(store.registerRows().at(1).Created.has_value());
}

} // namespace
