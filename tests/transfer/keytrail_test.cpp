/*
 * These tests check that the history of one key can be told from what store sessions and device
 * writes leave on disk. The helpers each open their own ConfigStore, so a step sees an earlier one
 * only through what was saved: session() adds to the change log, write() to the write history and
 * the device register, and trail() reads the story back as text. Calls therefore go in the order
 * of the story, with each change saved before the trail is asked for. The first test compares two
 * sets of rows directly, with no folder.
 */
#include "changelog.h"
#include "configstore.h"
#include "configurationsource.h"
#include "deviceregister.h"
#include "journalrowrules.h"
#include "keysacross.h"
#include "keytrail.h"
#include "qstringprinter.h"
#include "recoveryjournal.h"
#include "safewrite.h"
#include "snapshotfile.h"
#include "transferkeys.h"
#include "workingfolder.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace pelu;

namespace {

// The key that the trails follow. It has serial 7, so key("Ulaz", 7) and key("Izlaz", 7) in the
// diff test are this same key.
const QString kLost = test::validKey(7);

StoreRows::Key key(const QString &configuration, int serial, int group = 1, const QString &owner = "Ana")
{
    return {configuration, test::validKey(serial), group, owner};
}

// An empty keyId still leaves its separating space: a configuration's own change ends in a blank
// ("konfiguracija dodata Podrum "), and a rename has two blanks between the new name and the old.
QStringList texts(const std::vector<StoreChange> &changes)
{
    QStringList lines;
    for (const StoreChange &change : changes)
        lines << ChangeKindText(change.kind) + u' ' + change.configuration + u' ' + change.keyId +
                     (change.configurationBefore.isEmpty() ? QString() : u' ' + change.configurationBefore);
    return lines;
}

// Monday 08:00 and Tuesday 10:00 of this week past.
const QDateTime kMonday(QDate::currentDate().addDays(-2), QTime(8, 0));
// The dates are counted back from today, so both moments are past on whatever day the test runs.
// Expected texts take the day's name from the date with "ddd" and never spell it out.
const QDateTime kTuesday(QDate::currentDate().addDays(-1), QTime(10, 0));

// Sessions on one store folder, each loading the store, changing it and saving it.
class KeyTrailTest : public ::testing::Test
{
protected:
    // One session: load, change at the moment given, save now.
    void session(const QDateTime &at, const std::function<void(ConfigStore &)> &change)
    {
        ConfigStore store;
        store.LoadStore();
        // The moment is set before the change is made, so the log carries the moment given and not
        // the time of the save.
        store.sessionChanges().setChangeMoment(at.toMSecsSinceEpoch());
        change(store);
        store.SaveStore();
        ASSERT_EQ(store.changeLogFailure(), QString());
    }

    // A verified write of the configuration as the store holds it now into "Vrata <name>".
    void write(const QString &name, const QDateTime &at)
    {
        // No device takes part: the helper only records a write as verified. The configuration is
        // loaded afresh, so a write after a revoke records the keys without the revoked one.
        ConfigStore store;
        store.LoadStore(ConfigStore::Access::ReadOnly);
        const ConfigurationToWrite now = ConfigurationsToWrite(store, {name}).value(name);
        const WriteDigests digests = DigestsOfWrite(now, {true, true});
        const QString devices = DevicesFolder(store.exchangeFolder());
        const DeviceSummary device{QStringLiteral("PELU-20USB"), 512, QStringLiteral("1.0"), "Vrata " + name};
        ASSERT_EQ(AppendWriteHistory(WriteHistoryPath(devices),
                                     {at, *device.identification, *device.model, *device.version, name,
                                      QStringLiteral("podesavanja i kljucevi"), QString(),
                                      WriteResult{WriteResult::Verified}, digests.settings, digests.keys}),
                  QString());
        // The register gets the same configuration, parts and moment as the history row above, so
        // the two records describe one write.
        ASSERT_EQ(NoteDeviceWritten(devices, device, name, now, {true, true}, at), QString());
    }

    // The trail's events, each "<time> <what>" but the last two (where the key is now).
    QStringList trail()
    {
        ConfigStore store;
        store.LoadStore(ConfigStore::Access::ReadOnly);
        const std::vector<TrailEvent> events = TrailOfKey(store, kLost).events;
        QStringList lines;
        // Written as n + 2 < size() because size() - 2 would wrap around for fewer than two
        // events. With seven events, 0 to 4 get their time and 5 and 6 stand without one.
        for (size_t n = 0; n < events.size(); ++n)
            lines << (n + 2 < events.size() ? events[n].at.toString("ddd HH:mm ") : QString()) + events[n].what;
        return lines;
    }

    test::WorkingFolder m_folder;
};

} // namespace

TEST(ChangeLogDiff, NamesEachChangeOnce)
{
    // Stara and Nova hold the same single key, so the pair counts as a rename and key 3 gets no
    // line of its own. Garaza and Podrum share no key, so they come out as one removal and one
    // addition, each with its key's line.
    const StoreRows before{{"Ulaz", "Izlaz", "Garaza", "Stara"},
                           {key("Ulaz", 1), key("Ulaz", 7), key("Izlaz", 7), key("Garaza", 2), key("Stara", 3)}};
    // Key 1 changes both its group (1 to 5) and its owner, yet gives a single "izmenjen" line.
    const StoreRows after{{"Ulaz", "Izlaz", "Nova", "Podrum"},
                          {key("Ulaz", 1, 5, "Ana Marija"), key("Izlaz", 4), key("Nova", 3), key("Podrum", 9)}};
    EXPECT_EQ(texts(ChangesBetween(before, after)),
              (QStringList{"konfiguracija preimenovana Nova  Stara", "konfiguracija dodata Podrum ",
                           "konfiguracija obrisana Garaza ", "izmenjen Ulaz " + test::validKey(1),
                           "dodat Izlaz " + test::validKey(4), "dodat Podrum " + test::validKey(9),
                           "povucen Ulaz " + kLost, "povucen Izlaz " + kLost, "povucen Garaza " + test::validKey(2)}));
    EXPECT_TRUE(ChangesBetween(after, after).empty());
}

TEST_F(KeyTrailTest, AKeysTrailAcrossTwoSessionsAndItsDoors)
{
    session(kMonday, [](ConfigStore &store) {
        store.settingsRows().append(
            {{.DeviceConfigID = "Ulaz", .DeviceModel = "PELU-20USB", .Mode = 1, .OnTime = 5, .MinOffTime = 2},
             {.DeviceConfigID = "Izlaz", .DeviceModel = "PELU-20USB", .Mode = 1, .OnTime = 5, .MinOffTime = 2}});
        // The key goes into two configurations but only Ulaz is written to a device, so the last
        // line of the trail must name Vrata Ulaz alone.
        store.keyRows().append({{"Ulaz", kLost, 1, "Ana"}, {"Izlaz", kLost, 2, "Ana"}});
    });
    write("Ulaz", kMonday.addSecs(3600));
    session(kTuesday, [](ConfigStore &store) {
        KeyUndoList undo;
        ASSERT_EQ(RevokeKeyAcross(store, undo, kLost).size(), 2u);
    });
    const QString monday = kMonday.toString("ddd ");
    const QString tuesday = kTuesday.toString("ddd ");
    QStringList lines = trail();
    EXPECT_EQ(lines, (QStringList{monday + "08:00 dodat u konfiguraciju Ulaz (grupa 1, Ana)",
                                  monday + "08:00 dodat u konfiguraciju Izlaz (grupa 2, Ana)",
                                  monday + "09:00 upisan u uredjaj Vrata Ulaz (konfiguracija Ulaz)",
                                  tuesday + "10:00 povucen iz konfiguracije Ulaz, povlacenje kljuca",
                                  tuesday + "10:00 povucen iz konfiguracije Izlaz, povlacenje kljuca",
                                  "sada ni u jednoj konfiguraciji", "jos je u uredjajima: Vrata Ulaz"}));

    // Taken once and used for both the record and the expected text, so a minute that turns in
    // between cannot make them differ.
    const QDateTime rewritten = QDateTime::currentDateTime();
    write("Ulaz", rewritten);
    lines = trail();
    // The new write adds one event, and the two closing lines follow it; the last three lines show
    // that the device no longer counts as holding the key.
    EXPECT_EQ(lines.mid(lines.size() - 3),
              (QStringList{
                  rewritten.toString("ddd HH:mm ") + "uredjaj Vrata Ulaz upisan ponovo bez njega (konfiguracija Ulaz)",
                  "sada ni u jednoj konfiguraciji", "nijedan uredjaj ga nema po poslednjem proverenom upisu"}));
}

// A session killed before its save: the next start makes its changes again from the journal, and its
// save logs them at the moments they were made, with the label of the command that made them.
TEST_F(KeyTrailTest, AKilledSessionsChangesComeIntoTheLogWithTheSaveThatRecoversThem)
{
    session(kMonday, [](ConfigStore &store) {
        store.settingsRows().append({{.DeviceConfigID = "Ulaz", .DeviceModel = "PELU-20USB"}});
        store.keyRows().append({{"Ulaz", kLost, 1, "Ana"}});
    });
    {
        ConfigStore killed;
        killed.LoadStore();
        RecoveryJournal journal(killed);
        journal.startRecording();
        killed.sessionChanges().setChangeMoment(kTuesday.toMSecsSinceEpoch());
        KeyUndoList undo;
        ASSERT_EQ(RevokeKeyAcross(killed, undo, kLost).size(), 1u);
        // One commit after each change makes two entries, which is the count the replay expects.
        // It also keeps the revoke's label apart from the key added next.
        journal.commitEntry();
        killed.keyRows().append({{"Ulaz", test::validKey(8), 3, "Bora"}});
        journal.commitEntry();
        // The replay can only use entries that reached the disk, so the block waits for them
        // before the journal and the store go.
        journal.waitUntilWritten();
    } // no save: as a kill ends it
    const QString tuesday = kTuesday.toString("ddd ");
    const QStringList before = trail();
    EXPECT_EQ(before.front(), kMonday.toString("ddd ") + "08:00 dodat u konfiguraciju Ulaz (grupa 1, Ana)");
    EXPECT_FALSE(before.contains(tuesday + "10:00 povucen iz konfiguracije Ulaz, povlacenje kljuca"));

    session(QDateTime::currentDateTime(), [](ConfigStore &store) {
        // session() has already set its own moment; clearing it lets the replayed changes keep the
        // moments from the journal. Otherwise the revoke would not be expected at Tuesday 10:00.
        store.sessionChanges().setChangeMoment(std::nullopt);
        RecoveryJournal journal(store);
        const JournalRowRules rules(store);
        EXPECT_EQ(journal.replay(rules).applied, 2);
    });
    EXPECT_TRUE(trail().contains(tuesday + "10:00 povucen iz konfiguracije Ulaz, povlacenje kljuca"));
    // The change after the revoke is no revoke's.
    const std::vector<ChangeLogEntry> added = ReadChangeLogOfKey(m_folder.file("data"), test::validKey(8)).entries;
    ASSERT_EQ(added.size(), 2u); // the configuration's line and the key's
    // The log keeps time to the second, and kTuesday falls on a whole minute, so the moment read
    // back can be compared exactly.
    EXPECT_EQ(added.back().at, kTuesday);
    EXPECT_EQ(added.back().label, QString());
}

TEST_F(KeyTrailTest, ADamagedLogIsReadAsFarAsItCanBe)
{
    session(kMonday, [](ConfigStore &store) {
        store.settingsRows().append({{.DeviceConfigID = "Ulaz", .DeviceModel = "PELU-20USB"}});
        store.keyRows().append({{"Ulaz", kLost, 1, "Ana"}, {"Ulaz", test::validKey(8), 1, "Bora"}});
    });
    QFile log(ChangeLogPath(m_folder.file("data")));
    // Appending leaves the three lines of the saved session in place. Of the four added, three
    // cannot be read: one without fields, one with an impossible date and one with bytes that are
    // not UTF-8.
    ASSERT_TRUE(log.open(QIODevice::Append));
    // A line written before lines had their label still reads.
    log.write("cut short\n2027-13-40 99:99:99\tx\tdodat\tUlaz\t" + kLost.toUtf8() + "\t\t\t\t\t\n\xff\xfe\t\n" +
              kTuesday.toString("yyyy-MM-dd HH:mm:ss").toUtf8() + "\tana@racunar\tizmenjen\tUlaz\t" + kLost.toUtf8() +
              "\t1\tAna\t2\tAna\t\n");
    // Closing flushes the buffered lines to disk before the trail reads the log.
    log.close();
    ConfigStore store;
    store.LoadStore(ConfigStore::Access::ReadOnly);
    const KeyTrail trail = TrailOfKey(store, kLost);
    EXPECT_EQ(trail.damagedLines, 3);
    // The addition, the change from the older line and the two closing lines; the damaged lines
    // give no events.
    ASSERT_EQ(trail.events.size(), 4u);
    EXPECT_EQ(trail.events[0].what, "dodat u konfiguraciju Ulaz (grupa 1, Ana)");
    EXPECT_EQ(trail.events[1].what, "izmenjen u konfiguraciji Ulaz: grupa 1, Ana -> grupa 2, Ana");
    // The other key's line, and the configuration's own, which every trail reads.
    EXPECT_EQ(ReadChangeLogOfKey(m_folder.file("data"), test::validKey(8)).entries.size(), 2u);
}
