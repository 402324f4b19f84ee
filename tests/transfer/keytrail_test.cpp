#include "changelog.h"
#include "configstore.h"
#include "configurationsource.h"
#include "deviceregister.h"
#include "journalrowrules.h"
#include "keysacross.h"
#include "keytrail.h"
#include "recoveryjournal.h"
#include "safewrite.h"
#include "snapshotfile.h"
#include "transferkeys.h"
#include "workingfolder.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace pelu;

namespace {

const QString kLost = test::validKey(7);

StoreRows::Key key(const QString &configuration, int serial, int group = 1, const QString &owner = "Ana")
{
    return {configuration, test::validKey(serial), group, owner};
}

QStringList texts(const std::vector<StoreChange> &changes)
{
    QStringList lines;
    for (const StoreChange &change : changes)
        lines << ChangeKindText(change.kind) + u' ' + change.configuration + u' ' + change.keyId +
                     (change.configurationBefore.isEmpty() ? QString() : u' ' + change.configurationBefore);
    return lines;
}

// Two sessions on one store folder, each loading the store, changing it and saving it.
class KeyTrailTest : public ::testing::Test
{
protected:
    // One session: load, change, save.
    void session(const std::function<void(ConfigStore &)> &change)
    {
        ConfigStore store;
        store.LoadStore();
        change(store);
        store.SaveStore();
        ASSERT_EQ(store.changeLogFailure(), QString());
    }

    // A verified write of the configuration as the store holds it now into "Vrata <name>".
    void write(const QString &name, const QDateTime &at)
    {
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
        ASSERT_EQ(NoteDeviceWritten(devices, device, name, now, {true, true}, at), QString());
    }

    // The times of the log's lines so far set back to the moment, as if that session was saved then.
    void savedAt(const QDateTime &at)
    {
        QFile log(ChangeLogPath(m_folder.file("data")));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        QList<QByteArray> lines = log.readAll().split('\n');
        log.close();
        for (QByteArray &line : lines) {
            if (!line.isEmpty() && !line.startsWith('#'))
                line = at.toString("yyyy-MM-dd HH:mm:ss").toLatin1() + line.mid(19);
        }
        ASSERT_TRUE(log.open(QIODevice::WriteOnly | QIODevice::Truncate));
        log.write(lines.join('\n'));
    }

    QStringList trail()
    {
        ConfigStore store;
        store.LoadStore(ConfigStore::Access::ReadOnly);
        QStringList lines;
        for (const TrailEvent &event : TrailOfKey(store, kLost).events)
            lines << event.what;
        return lines;
    }

    test::WorkingFolder m_folder;
};

} // namespace

TEST(ChangeLogDiff, NamesEachChangeOnce)
{
    const StoreRows before{{"Ulaz", "Izlaz", "Garaza", "Stara"},
                           {key("Ulaz", 1), key("Ulaz", 7), key("Izlaz", 7), key("Garaza", 2), key("Stara", 3)}};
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
    const QDateTime monday(QDate::currentDate().addDays(-2), QTime(8, 0));
    session([](ConfigStore &store) {
        store.settingsRows().append(
            {{.DeviceConfigID = "Ulaz", .DeviceModel = "PELU-20USB", .Mode = 1, .OnTime = 5, .MinOffTime = 2},
             {.DeviceConfigID = "Izlaz", .DeviceModel = "PELU-20USB", .Mode = 1, .OnTime = 5, .MinOffTime = 2}});
        store.keyRows().append({{"Ulaz", kLost, 1, "Ana"}, {"Izlaz", kLost, 2, "Ana"}});
    });
    savedAt(monday);
    write("Ulaz", monday.addSecs(3600));
    session([](ConfigStore &store) {
        KeyUndoList undo;
        ASSERT_EQ(RevokeKeyAcross(store, undo, kLost).size(), 2u);
    });
    QStringList lines = trail();
    ASSERT_EQ(lines.size(), 7) << lines.join('\n').toStdString();
    EXPECT_EQ(lines.mid(0, 2),
              (QStringList{"dodat u konfiguraciju Ulaz (grupa 1, Ana)", "dodat u konfiguraciju Izlaz (grupa 2, Ana)"}));
    EXPECT_EQ(lines[2], "upisan u uredjaj Vrata Ulaz (konfiguracija Ulaz)");
    EXPECT_EQ(lines.mid(3), (QStringList{"povucen iz konfiguracije Ulaz", "povucen iz konfiguracije Izlaz",
                                         "sada ni u jednoj konfiguraciji", "jos je u uredjajima: Vrata Ulaz"}));

    write("Ulaz", QDateTime::currentDateTime().addSecs(2)); // after the revoke's save
    lines = trail();
    EXPECT_EQ(
        lines.mid(lines.size() - 3),
        (QStringList{"uredjaj Vrata Ulaz upisan ponovo bez njega (konfiguracija Ulaz)",
                     "sada ni u jednoj konfiguraciji", "nijedan uredjaj ga nema po poslednjem proverenom upisu"}));
}

// A session killed before its save: the next start makes its changes again from the journal, and its
// save logs them.
TEST_F(KeyTrailTest, AKilledSessionsChangesComeIntoTheLogWithTheSaveThatRecoversThem)
{
    session([](ConfigStore &store) {
        store.settingsRows().append({{.DeviceConfigID = "Ulaz", .DeviceModel = "PELU-20USB"}});
        store.keyRows().append({{"Ulaz", kLost, 1, "Ana"}});
    });
    {
        ConfigStore killed;
        killed.LoadStore();
        RecoveryJournal journal(killed);
        journal.startRecording();
        KeyUndoList undo;
        ASSERT_EQ(RevokeKeyAcross(killed, undo, kLost).size(), 1u);
        journal.commitEntry();
        journal.waitUntilWritten();
    } // no save: as a kill ends it
    EXPECT_EQ(trail().front(), "dodat u konfiguraciju Ulaz (grupa 1, Ana)");
    EXPECT_FALSE(trail().contains("povucen iz konfiguracije Ulaz"));

    session([](ConfigStore &store) {
        RecoveryJournal journal(store);
        const JournalRowRules rules(store);
        EXPECT_EQ(journal.replay(rules).applied, 1);
    });
    EXPECT_TRUE(trail().contains("povucen iz konfiguracije Ulaz"));
}

TEST_F(KeyTrailTest, ADamagedLogIsReadAsFarAsItCanBe)
{
    session([](ConfigStore &store) {
        store.settingsRows().append({{.DeviceConfigID = "Ulaz", .DeviceModel = "PELU-20USB"}});
        store.keyRows().append({{"Ulaz", kLost, 1, "Ana"}, {"Ulaz", test::validKey(8), 1, "Bora"}});
    });
    QFile log(ChangeLogPath(m_folder.file("data")));
    ASSERT_TRUE(log.open(QIODevice::Append));
    log.write("cut short\n2027-13-40 99:99:99\tx\tdodat\tUlaz\t" + kLost.toUtf8() + "\t\t\t\t\t\n\xff\xfe\t\n");
    log.close();
    ConfigStore store;
    store.LoadStore(ConfigStore::Access::ReadOnly);
    const KeyTrail trail = TrailOfKey(store, kLost);
    EXPECT_EQ(trail.damagedLines, 3);
    EXPECT_EQ(trail.events.front().what, "dodat u konfiguraciju Ulaz (grupa 1, Ana)");
    // The other key's line, and the configuration's own, which every trail reads.
    EXPECT_EQ(ReadChangeLogOfKey(m_folder.file("data"), test::validKey(8)).entries.size(), 2u);
}
