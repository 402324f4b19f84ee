/*
 * Checks what devices are known to hold against the configurations in the store. A write here
 * leaves a line in the history file, and a verified one also updates the device's record in the
 * register file; ReadDevicesOverview sets both against the store to give each device a status, and
 * DoorsToVisit picks the configurations that wait for a write. Most tests change the store after
 * such writes and compare the resulting texts. Others remove or damage the register file or name a
 * device twice in it, and the last one checks that a record reads back as written.
 */
#include "configstore.h"
#include "configurationlookup.h"
#include "configurationsource.h"
#include "deviceregister.h"
#include "devicesoverview.h"
#include "keysacross.h"
#include "safewrite.h"
#include "snapshotfile.h"
#include "transferkeys.h"
#include "workingfolder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace pelu;

namespace {

const QDateTime kMonday(QDate(2027, 1, 4), QTime(8, 0, 0));
// In order of name, as the overview lists the devices; the index also picks each door's own two
// keys.
const QStringList kDoors{"Garaza", "Izlaz", "Ulaz"};

// Three doors, each with its own two keys and the shared key validKey(99); device "Vrata <name>"
// holds each door's configuration after a verified write at 8:00.
class DevicesRegisterTest : public ::testing::Test
{
protected:
    DevicesRegisterTest() : m_devices(m_folder.file("Konfiguracije/Uredjaji"))
    {
        std::vector<KeyRecord> keys;
        for (int door = 0; door < kDoors.size(); ++door) {
            m_store.settingsRows().append({{.DeviceConfigID = kDoors[door],
                                            .DeviceModel = QStringLiteral("PELU-20USB"),
                                            .MaxKeys = 512,
                                            .Mode = 1,
                                            .OnTime = 50,
                                            .MinOffTime = 20}});
            // Door 1, for example, gets keys 2, 3 and 99. All numbers are below 100, so each group
            // equals its key's number.
            for (int key : {2 * door, 2 * door + 1, 99})
                keys.push_back({kDoors[door], test::validKey(key), key % 100, QStringLiteral("Vlasnik %1").arg(key)});
        }
        m_store.keyRows().append(keys);
        m_store.cdsConfigKeys().mergeChangeLog();
        m_store.cdsConfigSettings().first();
        // The baseline: store and devices agree from here on, so a difference that a test reports
        // comes from its own changes.
        for (const QString &door : kDoors)
            write(door, kMonday);
    }

    static DeviceSummary deviceOf(const QString &door)
    {
        return {QStringLiteral("PELU-20USB"), 512, QStringLiteral("1.0"), QStringLiteral("Vrata ") + door};
    }

    // What a verified write of the configuration as it is now leaves: the history's line and the register's record.
    void write(const QString &door, const QDateTime &at, WriteResult result = {WriteResult::Verified},
               WriteParts parts = {true, true})
    {
        // The content is taken from the store at the time of the call. By the order of its changes
        // and writes a test decides what the device holds and what is still pending.
        const ConfigurationToWrite now = ConfigurationsToWrite(m_store, {door}).value(door);
        const WriteDigests digests = DigestsOfWrite(now, parts);
        const DeviceSummary device = deviceOf(door);
        const WriteHistoryEntry line{
            at,     *device.identification, *device.model, *device.version, door, WrittenPartsText(parts), QString(),
            result, digests.settings,       digests.keys};
        ASSERT_EQ(AppendWriteHistory(WriteHistoryPath(m_devices), line), QString());
        // A write that was not verified leaves only its history line; the register keeps the
        // content of the last verified one.
        if (result.kind == WriteResult::Verified) {
            ASSERT_EQ(NoteDeviceWritten(m_devices, device, door, now, parts, at), QString());
        }
    }

    QStringList states()
    {
        QStringList texts;
        for (const DeviceOverview &device : ReadDevicesOverview(m_store, m_devices).devices)
            texts << device.identification + QStringLiteral(": ") + device.status.text();
        return texts;
    }

    QStringList doors()
    {
        QStringList texts;
        for (const DeviceOverview &door : DoorsToVisit(ReadDevicesOverview(m_store, m_devices)))
            texts << door.configuration + QStringLiteral(": ") + door.status.differences.text();
        return texts;
    }

    // m_devices is built from m_folder, and members are initialised in the order of declaration,
    // so m_folder has to stay before it.
    test::WorkingFolder m_folder;
    QString m_devices;
    ConfigStore m_store;
};

} // namespace

TEST_F(DevicesRegisterTest, ARevokeMakesEveryDoorPendingUntilItIsWritten)
{
    EXPECT_EQ(states(), QStringList({"Vrata Garaza: u skladu", "Vrata Izlaz: u skladu", "Vrata Ulaz: u skladu"}));
    EXPECT_TRUE(doors().isEmpty());

    KeyUndoList undo;
    ASSERT_EQ(RevokeKeyAcross(m_store, undo, test::validKey(99)).size(), 3u);
    EXPECT_EQ(doors(), QStringList({"Garaza: -1 kljuc", "Izlaz: -1 kljuc", "Ulaz: -1 kljuc"}));

    // Writing a door after the revoke brings the reduced key list into its device, so the door
    // drops off the list. Garaza is left as the one not written.
    write("Izlaz", kMonday.addSecs(3600));
    write("Ulaz", kMonday.addSecs(7200));
    EXPECT_EQ(doors(), QStringList({"Garaza: -1 kljuc"}));
    EXPECT_EQ(states(),
              QStringList({"Vrata Garaza: ceka upis (-1 kljuc)", "Vrata Izlaz: u skladu", "Vrata Ulaz: u skladu"}));
}

TEST_F(DevicesRegisterTest, EachDeviceSaysWhatItHoldsAndWhatDiffers)
{
    // Garaza: two keys in, one changed, the settings; Izlaz: the last write not read back;
    // Ulaz: its configuration renamed away; and one device only connected.
    KeyUndoList undo;
    m_store.keyRows().append({{"Garaza", test::validKey(50), 5, "Nov"}, {"Garaza", test::validKey(51), 5, "Nov"}});
    Table &keys = m_store.cdsConfigKeys();
    keys.setFilter(ConfigStore::configurationFilter("Garaza"));
    keys.setFiltered(true);
    // With the filter on, the first row is Garaza's own validKey(0), so the new owner counts as
    // the one changed key of that door.
    keys.first();
    keys.edit();
    keys.setValue(u"Owner", QStringLiteral("Drugi vlasnik"));
    keys.post();
    Table &settings = m_store.cdsConfigSettings();
    ASSERT_TRUE(MoveToConfiguration(m_store, "Garaza"));
    settings.edit();
    settings.setValue(u"Mode", 2);
    settings.post();
    // The content equals the store's, yet the device is not reported as in line, because its
    // newest history line says that the write was not verified.
    write("Izlaz", kMonday.addSecs(60), {WriteResult::Unverified});
    ASSERT_TRUE(MoveToConfiguration(m_store, "Ulaz"));
    settings.edit();
    settings.setValue(u"DeviceConfigID", QStringLiteral("Ulaz stari"));
    settings.post();
    // The identification is present but empty. Such a device comes first in the list, with nothing
    // before the colon in states(); only DeviceDisplayName puts a readable text in its place.
    ASSERT_EQ(NoteDeviceSeen(m_devices, {QStringLiteral("PELU-20USB"), 512, QStringLiteral("1.0"), QString()},
                             kMonday.addSecs(120)),
              QString());

    EXPECT_EQ(states(), QStringList({": nepoznato", "Vrata Garaza: ceka upis (+2 kljuc, 1 kljuc izmenjen, podesavanja)",
                                     "Vrata Izlaz: nije provereno",
                                     "Vrata Ulaz: nepoznato (poslednji upis: Ulaz, nije u bazi)"}));
    const DevicesOverview overview = ReadDevicesOverview(m_store, m_devices);
    EXPECT_EQ(DeviceDisplayName(overview.devices.front().identification), "(bez identifikacije)");
    const DeviceOverview *garaza = FindDevice(overview, "Vrata Garaza");
    ASSERT_NE(garaza, nullptr);
    EXPECT_EQ(garaza->firstSeen, kMonday);
    EXPECT_EQ(garaza->capacity, 512);
    EXPECT_EQ(garaza->lastWrite->result.kind, WriteResult::Verified);
}

TEST_F(DevicesRegisterTest, WithoutTheRegisterTheHistoryStillTellsThePartsThatDiffer)
{
    // What remains is the history, which holds digests and not rows. They tell that the key table
    // changed but not by how much, so the text is "kljucevi" where the register would allow "-1
    // kljuc".
    ASSERT_TRUE(QFile::remove(DeviceRegisterPath(m_devices)));
    KeyUndoList undo;
    static_cast<void>(RevokeKeyAcross(m_store, undo, test::validKey(99)));
    EXPECT_EQ(doors(), QStringList({"Garaza: kljucevi", "Izlaz: kljucevi", "Ulaz: kljucevi"}));
}

TEST_F(DevicesRegisterTest, ADamagedRegisterIsReadAsFarAsItCanBeAndKeptWhenRewritten)
{
    const QString path = DeviceRegisterPath(m_devices);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QList<QByteArray> lines = file.readAll().split('\n');
    file.close();
    // Garaza's key table loses a row (the table is dropped, its four lines counted), and a line of
    // nonsense and one that is no UTF-8 go in.
    const qsizetype garazaKey = lines.indexOf(QByteArray("kljuc\t") + test::validKey(0).toUtf8() + "\t0\tVlasnik 0");
    // indexOf gives -1 when the row is not found. The row is removed before the two insertions,
    // which would shift its index.
    ASSERT_GT(garazaKey, 0);
    lines.removeAt(garazaKey);
    lines.insert(1, "nesto sasvim drugo");
    lines.insert(2, "uredjaj\t\xff\xfe");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(lines.join('\n'));
    file.close();

    const DeviceRegisterFile read = ReadDeviceRegister(path);
    // 2 for the inserted lines and 3 for Garaza's key table, of which two of the three key rows
    // are still in the file.
    EXPECT_EQ(read.damagedLines, 2 + 3);
    ASSERT_EQ(read.devices.size(), 3u);
    // Only the incomplete table is given up: the same device keeps its settings, and the next
    // device keeps its keys.
    EXPECT_FALSE(read.devices[0].keys.has_value());
    EXPECT_TRUE(read.devices[0].settings.has_value());
    EXPECT_TRUE(read.devices[1].keys.has_value());

    // This rewrites the register, and the lines that could not be read would be lost with it. The
    // file as it was is therefore kept beside it under another name, byte for byte.
    ASSERT_EQ(NoteDeviceSeen(m_devices, deviceOf("Izlaz"), kMonday.addDays(1)), QString());
    const QStringList kept = QDir(m_devices).entryList({"Registar_uredjaja_ostecen_*"});
    ASSERT_EQ(kept.size(), 1);
    QFile copy(m_devices + u'/' + kept.front());
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), lines.join('\n'));
    EXPECT_EQ(ReadDeviceRegister(path).damagedLines, 0);
    EXPECT_EQ(ReadDeviceRegister(path).devices[1].lastSeen, kMonday.addDays(1));
}

// A register edited by hand may name a device twice: its first entry is the one that writes keep up
// to date and the one the register shows.
TEST_F(DevicesRegisterTest, ADeviceNamedTwiceIsShownByTheEntryThatWritesUpdate)
{
    // Appended at the end, so this is the second entry of that name. Its version and dates differ
    // from the first one's and show which entry was used.
    QFile file(DeviceRegisterPath(m_devices));
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("uredjaj\tVrata Garaza\tstari model\t0.9\t\t2020-01-01 08:00:00\t2020-01-02 08:00:00\n");
    file.close();
    m_store.keyRows().append({{"Garaza", test::validKey(50), 5, "Nov"}});
    write("Garaza", kMonday.addSecs(60));
    // Key 50 went into the device with the write above and key 51 comes after it, so exactly one
    // key is pending, provided the entry shown is the one the write updated.
    m_store.keyRows().append({{"Garaza", test::validKey(51), 5, "Nov"}});

    const DevicesOverview overview = ReadDevicesOverview(m_store, m_devices);
    const DeviceOverview *garaza = FindDevice(overview, "Vrata Garaza");
    ASSERT_NE(garaza, nullptr);
    EXPECT_EQ(garaza->status.text().toStdString(), "ceka upis (+1 kljuc)");
    EXPECT_EQ(garaza->version.toStdString(), "1.0");
    EXPECT_EQ(garaza->firstSeen, kMonday);
}

// Numbers in names count as numbers: "Vrata 2" before "Vrata 10", in the register and in the doors.
TEST(DevicesOrderTest, NamesWithNumbersAreOrderedAsTheyAreRead)
{
    const test::WorkingFolder folder;
    ConfigStore store;
    store.LoadStore();
    const QString devices = DevicesFolder(store.exchangeFolder());
    // Appended in the reverse of the expected order. A plain comparison of the texts would put
    // "Vrata 10" before "Vrata 9" and the lower-case "vrata 1" last.
    const QStringList doors{"Vrata 10", "Vrata 9", "vrata 1"};
    for (const QString &door : doors) {
        store.settingsRows().append({{.DeviceConfigID = door,
                                      .DeviceModel = QStringLiteral("PELU-20USB"),
                                      .Mode = 1,
                                      .OnTime = 50,
                                      .MinOffTime = 20}});
        const WriteDigests written = DigestsOfWrite(ConfigurationsToWrite(store, {door}).value(door), {true, false});
        const WriteHistoryEntry line{
            kMonday,   "Uredjaj " + door.mid(6), "PELU-20USB",     "1.0",    door, "podesavanja",
            QString(), {WriteResult::Verified},  written.settings, QString()};
        ASSERT_EQ(AppendWriteHistory(WriteHistoryPath(devices), line), QString());
    }
    // Each mode goes from 1 to 2 after the write, so that all three doors have something pending;
    // a door in line would not be listed for a visit.
    for (int row = 0; row < doors.size(); ++row) {
        store.cdsConfigSettings().moveTo(row);
        store.cdsConfigSettings().edit();
        store.cdsConfigSettings().setValue(u"Mode", 2);
        store.cdsConfigSettings().post();
    }
    QStringList listed;
    for (const DeviceOverview &device : ReadDevicesOverview(store, devices).devices)
        listed << device.identification;
    EXPECT_EQ(listed, QStringList({"Uredjaj 1", "Uredjaj 9", "Uredjaj 10"}));
    QStringList toVisit;
    for (const DeviceOverview &door : DoorsToVisit(ReadDevicesOverview(store, devices)))
        toVisit << door.configuration;
    EXPECT_EQ(toVisit, QStringList({"vrata 1", "Vrata 9", "Vrata 10"}));
}

TEST(DeviceRegisterFileTest, WhatIsWrittenReadsBackWithTextsOnOneLine)
{
    test::WorkingFolder folder;
    // The values sit at edges: no capacity, 0 and 65535 in the settings, group 255, an empty
    // owner, and a tab and a line break inside texts.
    RegisteredDevice device{QStringLiteral("Ulaz\tdvoriste"),
                            QStringLiteral("PELU-20USB"),
                            QStringLiteral("2.1"),
                            std::nullopt,
                            kMonday,
                            kMonday.addDays(3),
                            WrittenSettings{kMonday, QStringLiteral("Ulaz"), 2, 0, 65535},
                            WrittenKeys{kMonday,
                                        QStringLiteral("Ulaz"),
                                        {{test::validKey(1), 0, QString()}, {test::validKey(2), 255, "Ana\nMarija"}}}};
    QFile file(folder.file("registar.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(DeviceRegisterBytes({device}));
    file.close();
    const DeviceRegisterFile read = ReadDeviceRegister(folder.file("registar.txt"));
    EXPECT_EQ(read.damagedLines, 0);
    // The register separates fields by tabs and entries by lines, so a tab or line break inside a
    // text comes back as a space. The expected record is adjusted to that before the whole is
    // compared.
    device.identification = QStringLiteral("Ulaz dvoriste");
    device.keys->rows[1].Owner = QStringLiteral("Ana Marija");
    ASSERT_EQ(read.devices.size(), 1u);
    EXPECT_EQ(read.devices.front(), device);
}
