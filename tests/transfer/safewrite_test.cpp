/*
 * Runs SafeWrite against an emulated device, with no window, and checks the snapshot, the preview,
 * the messages and the history line of each kind of ending. A test puts a state into the device,
 * builds a write with safeWrite() and calls prepare(), which reads the device, saves the snapshot
 * and works out the preview; then confirm() writes and reads back, or cancel() gives up. The
 * writes of one test share the fixture's operation, link and folder, so an attempt has to end
 * before the next can begin. The last test drives DeviceOperation by itself, through its cancel
 * and commit rules.
 */
#include "configurationsource.h"
#include "emulateddevice.h"
#include "filepermissions.h"
#include "safewrite.h"
#include "scripteddialogs.h"
#include "smalldisk.h"
#include "snapshotfile.h"
#include "transferkeys.h"
#include "workingfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace pelu;
using Kind = Dialogs::Kind;

namespace {

// The clock of every write built by the fixture. It makes the snapshot names predictable, and
// gives two writes of one test the same second.
const QDateTime kMoment(QDate(2026, 3, 14), QTime(9, 26, 53));

// A device that holds the keys of sameKeys(count) in slots 0.., in mode 0 with 7 and 11 tenths.
emulator::DeviceState deviceWithKeys(int count)
{
    // Slots from count on keep what a new DeviceState holds, and the comparisons over the whole
    // table include them.
    emulator::DeviceState state;
    state.identification = "Glavni ulaz";
    // These three values differ from the 1, 50 and 20 that configurationOf() uses by default, so a
    // write of the settings shows three changes.
    state.mode = 0;
    state.onTime = 7;
    state.minOffTime = 11;
    // The group is the slot modulo 100, so slot 305 gets group 5 while its key and owner still
    // carry the full number.
    for (int slot = 0; slot < count; ++slot)
        test::putSlot(state, slot, test::validKey(slot), slot % 100, "Vlasnik " + QByteArray::number(slot));
    return state;
}

// The configuration "Ulaz" of the PELU-20USB with these keys in list order.
ConfigurationToWrite configurationOf(const std::vector<DeviceKeyRecord> &keys, int mode = 1)
{
    // The list order is kept, since it decides which slot a key goes to; each row names the same
    // configuration as the settings below.
    std::vector<KeyRecord> rows;
    for (const DeviceKeyRecord &key : keys)
        rows.push_back({QStringLiteral("Ulaz"), key.KeyID, int(key.Group), key.Owner});
    return ConfigurationToWriteFrom({.DeviceConfigID = QStringLiteral("Ulaz"),
                                     .Memo = {},
                                     .DeviceModel = QStringLiteral("PELU-20USB"),
                                     .MaxKeys = {},
                                     .Mode = mode,
                                     .OnTime = 50,
                                     .MinOffTime = 20},
                                    rows);
}

// The keys of deviceWithKeys: key n, group n mod 100, owner "Vlasnik n".
std::vector<DeviceKeyRecord> sameKeys(int count)
{
    // Must go on giving the same key, group and owner as deviceWithKeys() for the same number: the
    // preview cases count such keys as unchanged.
    return test::keyRows(count);
}

// Keys that no device of deviceWithKeys holds.
std::vector<DeviceKeyRecord> otherKeys(int count)
{
    // Numbers from 1000 up lie above the slot numbers deviceWithKeys() is called with, so a write
    // of these keys replaces all the others.
    std::vector<DeviceKeyRecord> keys;
    for (int n = 0; n < count; ++n)
        keys.push_back({test::validKey(1000 + n), 5, QStringLiteral("Drugi %1").arg(n)});
    return keys;
}

// A SafeWrite is handed the link and the operation of this fixture. Tests keep it in a local
// variable, so it is gone before the members it uses are destroyed.
class SafeWriteTest : public ::testing::Test
{
protected:
    test::WorkingFolder folder;
    test::ScriptedDialogs dialogs;
    test::EmulatedDevice emulated;
    DeviceOperation operation;
    // Declared after folder, which its initializer uses. A test may point it elsewhere, but has to
    // do so before it calls safeWrite(); history() follows it too.
    QString devicesFolder = DevicesFolder(folder.file(QStringLiteral("Konfiguracije")));

    // Without further arguments the write covers both settings and keys and is recorded under
    // "Ulaz"; a restore passes the snapshot's file name as the source instead.
    std::unique_ptr<SafeWrite> safeWrite(ConfigurationToWrite configuration, WriteParts parts = {true, true},
                                         const QString &source = QStringLiteral("Ulaz"))
    {
        return std::make_unique<SafeWrite>(emulated.link(), operation,
                                           SafeWriteJob{std::move(configuration), parts, source, devicesFolder},
                                           [] { return kMoment; });
    }
    WriteHistory history() const { return ReadWriteHistory(WriteHistoryPath(devicesFolder)); }
    int tableFrames()
    {
        // takeFrames() empties the record, so the result covers the frames since the last call. A
        // frame counts when its first byte is 18, and the comparison adds 1 or 0.
        int count = 0;
        for (const QByteArray &frame : emulated.takeFrames())
            count += frame.at(0) == 18;
        return count;
    }
};

} // namespace

// The snapshot is the device as it was, in the export's form: read back as a configuration it writes
// the same table and settings; its name says the device and the moment.
TEST_F(SafeWriteTest, TheSnapshotHoldsTheDeviceAsItWasBeforeTheWrite)
{
    const emulator::DeviceState before = deviceWithKeys(5);
    emulated.device().setState(before);
    // Two keys go over five, so a snapshot taken too late, after the write, would not match the
    // state kept in before.
    auto write = safeWrite(configurationOf(test::keyRows(2)));
    ASSERT_EQ(write->prepare(), TransferEnd::Completed);
    EXPECT_EQ(write->snapshotFileName(), "Uredjaj_Glavni ulaz_2026-03-14_09-26-53.puc");
    // prepare() leaves the operation open: it stays running, and can still be cancelled, until
    // confirm() or cancel().
    EXPECT_TRUE(operation.running() && operation.cancellable()) << "waiting at the preview";
    ASSERT_EQ(write->confirm(), TransferEnd::Completed);
    dialogs.expectNoMessages();
    dialogs.takeBeeps();

    // Read only after the write has finished, which also shows that the write left the file as it
    // was.
    const FileConfiguration snapshot = ReadConfigurationFile(write->snapshotPath());
    EXPECT_EQ(snapshot.configuration.Mode, 0);
    EXPECT_EQ(snapshot.configuration.OnTime, 7);
    EXPECT_EQ(snapshot.configuration.MinOffTime, 11);
    ASSERT_EQ(snapshot.configuration.keys.rows().size(), 5u);
    // Slots are compared by position and empty ones too, so a key that came back in another slot
    // would fail.
    for (int slot = 0; slot < kKeyTableSlots; ++slot)
        EXPECT_EQ(snapshot.configuration.keys.slotAsRead(slot), test::slotRecord(before, slot)) << slot;
}

TEST_F(SafeWriteTest, SnapshotNamesKeepToWhatAFileNameCanHold)
{
    EXPECT_EQ(SnapshotFileName(QString(), kMoment), "Uredjaj_bez-identifikacije_2026-03-14_09-26-53.puc");
    EXPECT_EQ(SnapshotFileName(QStringLiteral("Ulaz 2/3: \"A\""), kMoment),
              "Uredjaj_Ulaz 2_3_ _A__2026-03-14_09-26-53.puc");
}

// The configuration a snapshot holds is named by the device and the minute, never with a blank first.
TEST_F(SafeWriteTest, TheSnapshotsConfigurationIsNamedByTheDeviceAndTheMinute)
{
    // "Ulaz sa dugim imenom" is cut to its first 15 characters, "Ulaz sa dugim i"; with a space
    // and the 16 characters of the moment the name comes to 32. An identification of spaces counts
    // as none, so the name starts with the year.
    const struct
    {
        QString identification;
        QString name;
    } cases[] = {
        {QStringLiteral("Glavni ulaz"), QStringLiteral("Glavni ulaz 2026-03-14 09:26")},
        {QString(), QStringLiteral("2026-03-14 09:26")},
        {QStringLiteral("   "), QStringLiteral("2026-03-14 09:26")},
        {QStringLiteral("Ulaz sa dugim imenom"), QStringLiteral("Ulaz sa dugim i 2026-03-14 09:26")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.identification.toStdString());
        DeviceReading reading;
        reading.identification = c.identification;
        const QString path = folder.file(QStringLiteral("procitano.puc"));
        // Each case writes over the file of the one before, so the name read back is that of the
        // case at hand.
        SaveReading(path, reading, kMoment, QStringLiteral("procitano"));
        EXPECT_EQ(ReadConfigurationFile(path).name, c.name);
    }
}

// Two writes in the same second keep both snapshots.
TEST_F(SafeWriteTest, ASecondSnapshotOfTheSameSecondTakesANameOfItsOwn)
{
    emulated.device().setState(deviceWithKeys(1));
    QStringList names;
    for (int attempt = 0; attempt < 2; ++attempt) {
        // The two configurations hold two and three keys, yet the name depends only on the device
        // and the moment, so the second snapshot meets a file already there.
        auto write = safeWrite(configurationOf(test::keyRows(attempt + 2)));
        ASSERT_EQ(write->prepare(), TransferEnd::Completed);
        names << write->snapshotFileName();
        // Ends the operation so the next round can begin one. The snapshot stays in the folder,
        // which is what makes the second name need its "_2".
        write->cancel();
    }
    EXPECT_EQ(names, (QStringList{"Uredjaj_Glavni ulaz_2026-03-14_09-26-53.puc",
                                  "Uredjaj_Glavni ulaz_2026-03-14_09-26-53_2.puc"}));
    EXPECT_EQ(tableFrames(), 0) << "nothing written";
}

TEST_F(SafeWriteTest, PreviewCountsTheChange)
{
    // The numbers in each row follow the order of the fields: added, removed, changed, moved, not
    // written, settings.
    struct Case
    {
        const char *name;
        int inDevice;
        std::function<std::vector<DeviceKeyRecord>()> keys;
        WriteParts parts;
        std::size_t added, removed, changed;
        int moved;
        std::size_t notWritten;
        std::size_t settings;
    };
    // Exchanging the keys of slots 0 and 3 puts two known keys into other slots: 2 moved, none
    // added or removed.
    const auto moved = [] {
        std::vector<DeviceKeyRecord> keys = sameKeys(4);
        std::swap(keys[0], keys[3]);
        return keys;
    };
    // Key 1 goes from group 1 to 77 and key 2 gets another owner; both keep their slot and number,
    // so they count as 2 changed.
    const auto regrouped = [] {
        std::vector<DeviceKeyRecord> keys = sameKeys(4);
        keys[1].Group = 77;
        keys[2].Owner = QStringLiteral("Novi vlasnik");
        return keys;
    };
    // With 511 keys over 3 the first three are already there, which leaves 508 to add. Of 600 keys
    // 512 fit and 88 are left over. The row with only the settings has an empty key list against 5
    // keys but removes none, as the key table is not part of that write.
    const Case cases[] = {
        {"no keys into an empty device", 0, [] { return sameKeys(0); }, {.keys = true}, 0, 0, 0, 0, 0, 0},
        {"one key into an empty device", 0, [] { return sameKeys(1); }, {.keys = true}, 1, 0, 0, 0, 0, 0},
        {"511 keys over 3", 3, [] { return sameKeys(511); }, {.keys = true}, 508, 0, 0, 0, 0, 0},
        {"512 keys over none", 0, [] { return sameKeys(512); }, {.keys = true}, 512, 0, 0, 0, 0, 0},
        {"600 keys: 88 not written", 0, [] { return sameKeys(600); }, {.keys = true}, 512, 0, 0, 0, 88, 0},
        {"no keys over 5: all removed", 5, [] { return sameKeys(0); }, {.keys = true}, 0, 5, 0, 0, 0, 0},
        {"only the settings", 5, [] { return sameKeys(0); }, {.settings = true}, 0, 0, 0, 0, 0, 3},
        {"keys moved", 4, moved, {.keys = true}, 0, 0, 0, 2, 0, 0},
        {"a group and an owner changed", 4, regrouped, {.keys = true}, 0, 0, 2, 0, 0, 0},
        {"nothing changed", 4, [] { return sameKeys(4); }, {.keys = true}, 0, 0, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        emulated.device().setState(deviceWithKeys(c.inDevice));
        auto write = safeWrite(configurationOf(c.keys()), c.parts);
        ASSERT_EQ(write->prepare(), TransferEnd::Completed);
        const WritePreview &preview = write->preview();
        EXPECT_EQ(preview.added.size(), c.added);
        EXPECT_EQ(preview.removed.size(), c.removed);
        EXPECT_EQ(preview.changed.size(), c.changed);
        EXPECT_EQ(preview.moved, c.moved);
        EXPECT_EQ(preview.notWritten.size(), c.notWritten);
        EXPECT_EQ(preview.settings.size(), c.settings);
        // Worked out from the expected numbers and not from the preview, so nothingDiffers() is
        // checked against an independent answer.
        const bool same = c.added + c.removed + c.changed + c.notWritten + c.settings == 0 && c.moved == 0;
        EXPECT_EQ(preview.nothingDiffers(), same);
        // Without an end to this attempt the shared operation would still be running when the next
        // case calls prepare().
        write->cancel();
        dialogs.expectNoMessages();
    }
}

TEST_F(SafeWriteTest, PreviewTextNamesWhatChanges)
{
    emulated.device().setState(deviceWithKeys(2));
    std::vector<DeviceKeyRecord> keys = sameKeys(2);
    keys[1].Owner = QStringLiteral("Bora");
    // Makes 515 keys in all: two the device has, one of them with a new owner, and 513 new ones.
    // 512 fit, so 510 are added and the last three, numbers 610 to 612, are left out.
    for (int n = 0; n < 513; ++n)
        keys.push_back({test::validKey(100 + n), 3, QStringLiteral("Novi %1").arg(n)});
    auto write = safeWrite(configurationOf(keys, 2));
    ASSERT_EQ(write->prepare(), TransferEnd::Completed);
    const QStringList lines = PreviewLines(write->preview());
    EXPECT_TRUE(lines.contains("Podesavanja:"));
    EXPECT_TRUE(lines.contains("    sada:   Nacin rada:                   On/Off"));
    EXPECT_TRUE(lines.contains("    posle:  Nacin rada:                   Impulsni sa prekidom"));
    EXPECT_TRUE(lines.contains("Dodaju se kljucevi (510):"));
    EXPECT_TRUE(lines.contains("Menjaju se kljucevi (1):"));
    EXPECT_TRUE(lines.contains("    " + test::validKey(1) + ", grupa 1, Vlasnik 1  ->  grupa 1, Bora"));
    EXPECT_TRUE(lines.contains("Ne upisuju se, jer uredjaj prima najvise 512 kljuceva (3):"));
    EXPECT_TRUE(lines.contains("    " + test::validKey(612) + ", grupa 3, Novi 512")) << "named";
    write->cancel();

    emulated.device().setState(deviceWithKeys(2));
    // Only the keys are written here; the default settings differ from the device's and would add
    // three changes to a preview that has to be empty.
    write = safeWrite(configurationOf(sameKeys(2)), {.keys = true});
    ASSERT_EQ(write->prepare(), TransferEnd::Completed);
    EXPECT_EQ(PreviewLines(write->preview()),
              QStringList{"Uredjaj vec sadrzi ono sto se upisuje: upis nista nece promeniti."});
    EXPECT_EQ(write->confirm(), TransferEnd::Completed) << "a write of no change still goes";
    dialogs.takeBeeps();
}

// A device that keeps a wrong owner and says nothing: only the read-back finds it, and the message
// names the slot and the snapshot.
TEST_F(SafeWriteTest, TheReadBackFindsAnOwnerTheDeviceAlteredSilently)
{
    emulated.device().setState(deviceWithKeys(3));
    // Set before the write, and within the ten keys it sends, so the altered slot is one the write
    // fills.
    emulated.device().alterOwnerWrite(6);
    auto write = safeWrite(configurationOf(test::keyRows(10)));
    ASSERT_EQ(write->prepare(), TransferEnd::Completed);
    EXPECT_EQ(write->confirm(), TransferEnd::Failed);
    dialogs.takeBeeps();
    // Slots count from 0 in the code and places from 1 in the message, so slot 6 is reported as
    // place 7.
    dialogs.expectMessages({{Kind::Plain, "Provera upisa nije uspela!\r\rUredjaj ne sadrzi upisanu konfiguraciju; "
                                          "razlikuju se: mesta tabele kljuceva 7.\r\rStanje uredjaja pre upisa "
                                          "sacuvano je u snimku:\rUredjaj_Glavni ulaz_2026-03-14_09-26-53.puc"}});
    EXPECT_EQ(write->check().differingSlots, std::vector<int>{6});
    EXPECT_EQ(write->result().kind, WriteResult::Differs);
    EXPECT_FALSE(operation.running());
}

// The snapshot, written back, brings the device back to what it held.
TEST_F(SafeWriteTest, RestoringTheSnapshotBringsTheDeviceBack)
{
    const emulator::DeviceState before = deviceWithKeys(40);
    emulated.device().setState(before);
    // Mode 2 and seven keys the device does not hold: the first write has to change everything the
    // restore must bring back.
    auto write = safeWrite(configurationOf(otherKeys(7), 2));
    ASSERT_EQ(write->prepare(), TransferEnd::Completed);
    ASSERT_EQ(write->confirm(), TransferEnd::Completed);
    const QString snapshot = write->snapshotPath();

    const FileConfiguration file = ReadConfigurationFile(snapshot);
    // The snapshot goes through the same class as any configuration; only the source differs,
    // being the file's name.
    auto restore = safeWrite(file.configuration, {true, true}, QFileInfo(snapshot).fileName());
    ASSERT_EQ(restore->prepare(), TransferEnd::Completed);
    // The counts mirror the first write: its 7 keys go out and the 40 earlier ones come in. A key
    // common to both sets would lower both numbers.
    EXPECT_EQ(restore->preview().removed.size(), 7u);
    EXPECT_EQ(restore->preview().added.size(), 40u);
    ASSERT_EQ(restore->confirm(), TransferEnd::Completed);
    dialogs.expectNoMessages();
    dialogs.takeBeeps();
    const emulator::DeviceState &after = emulated.state();
    EXPECT_EQ(after.mode, before.mode);
    EXPECT_EQ(after.onTime, before.onTime);
    EXPECT_EQ(after.minOffTime, before.minOffTime);
    for (int slot = 0; slot < kKeyTableSlots; ++slot)
        EXPECT_EQ(test::slotRecord(after, slot), test::slotRecord(before, slot)) << slot;
}

// The cable pulled in each step ends the attempt with its message, the pipes closed, the operation over
// and its history line written.
TEST_F(SafeWriteTest, APulledCableEndsEachStepWithItsMessage)
{
    const QString notRead = "Stanje uredjaja pre upisa nije procitano.\r\rNista nije upisano u memoriju uredjaja!";
    const QString notChecked = "Provera upisa nije izvrsena: uredjaj nije procitan posle upisa.\r\rStanje uredjaja "
                               "pre upisa sacuvano je u snimku:\rUredjaj_Glavni ulaz_2026-03-14_09-26-53.puc";
    const QString table = "Greska pri upisu tabele kljuceva!!!\rTabela je samo delimicno upisana u memoriju uredjaja!";
    // The expected messages are listed in the order they appear: the link's own error first, then
    // what it means for the write.
    struct Case
    {
        const char *name;
        int framesInPrepare; // -1: the cable stays in for the whole preparation
        int framesInConfirm;
        QList<test::ScriptedDialogs::Message> messages;
        QString result;
    };
    // The preparation: the model check, then 325 frames of the snapshot. The confirmed write: the model
    // check, the settings, 640 table frames, then 325 frames of the read-back.
    const Case cases[] = {
        {"during the snapshot",
         1 + 100,
         0,
         {{Kind::Plain, "SndRcv: SendDelay Error!"}, {Kind::Plain, notRead}},
         "neuspelo pre upisa"},
        {"during the write",
         -1,
         2 + 50,
         {{Kind::Plain, "SndRcv: SendDelay Error!"}, {Kind::Plain, table}},
         "neuspelo na okviru 52"},
        {"during the read-back",
         -1,
         2 + 640 + 200,
         {{Kind::Plain, "SndRcv: SendDelay Error!"}, {Kind::Plain, notChecked}},
         "upisano, nije provereno"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder for each case, so the history holds exactly one line and the snapshot's
        // name gets no number at its end.
        QDir(devicesFolder).removeRecursively();
        emulated.driver().plugIn();
        // The case before may have left the key table half written, so the device is filled again.
        emulated.device().setState(deviceWithKeys(3));
        if (c.framesInPrepare >= 0)
            emulated.driver().unplugAfterFrames(c.framesInPrepare);
        auto write = safeWrite(configurationOf(test::keyRows(5)));
        if (write->prepare() == TransferEnd::Completed) {
            // Set only once the preparation is over, so the count starts with the confirmed write.
            // With 2 + 50 the model check, the settings and 50 table frames get through, and the
            // history names frame 52 because it counts all of them.
            emulated.driver().unplugAfterFrames(c.framesInConfirm);
            EXPECT_EQ(write->confirm(), TransferEnd::Failed);
        }
        dialogs.takeBeeps();
        dialogs.expectMessages(c.messages);
        EXPECT_FALSE(operation.running());
        EXPECT_EQ(emulated.driver().openPipeCount(), 0);
        const WriteHistory lines = history();
        ASSERT_EQ(lines.entries.size(), 1u);
        EXPECT_EQ(lines.entries[0].result.text(), c.result);
        // Not a write the device took: the configuration's changed mark and its door to visit stay.
        EXPECT_EQ(ChangedSinceLastWrite(lines.entries, "Ulaz", configurationOf(test::keyRows(5))), std::nullopt);
    }
}

// A snapshot that cannot be kept stops the write before anything is sent.
TEST_F(SafeWriteTest, ASnapshotThatCannotBeSavedWritesNothing)
{
    emulated.device().setState(deviceWithKeys(3));
    const test::FilePermissionsEnforced enforced;
    // The folder has to exist before its rights can be changed; without the right to write, no
    // file can be created in it.
    ASSERT_TRUE(QDir().mkpath(devicesFolder));
    QFile(devicesFolder).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    auto write = safeWrite(configurationOf(test::keyRows(5)));
    EXPECT_EQ(write->prepare(), TransferEnd::Failed);
    // Given back at once, before any ASSERT can leave the test, so that the folder can be cleared
    // away afterwards.
    QFile(devicesFolder).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QList<test::ScriptedDialogs::Message> messages = dialogs.takeMessages();
    // Two messages, because the history lies in the same folder: first the snapshot cannot be
    // saved, then the line about the failed attempt cannot be added.
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[0].text.startsWith("Snimak stanja uredjaja pre upisa nije sacuvan:\r"))
        << messages[0].text.toStdString();
    EXPECT_TRUE(messages[0].text.endsWith("\r\rNista nije upisano u memoriju uredjaja!"));
    EXPECT_TRUE(messages[1].text.startsWith("Zapis o upisu nije dodat u istoriju upisa:\r"));
    EXPECT_EQ(tableFrames(), 0);
    EXPECT_EQ(emulated.state().mode, 0) << "the settings are as they were";
    EXPECT_FALSE(operation.running());
}

TEST_F(SafeWriteTest, AFullDiskStopsTheWriteBeforeAnythingIsSent)
{
    test::SmallDisk disk(64 * 1024);
    // Where no small disk can be mounted the test is skipped, not failed.
    if (!disk.isMounted())
        GTEST_SKIP() << "no small disk to fill here: " << disk.error().toStdString();
    emulated.device().setState(deviceWithKeys(300));
    devicesFolder = DevicesFolder(disk.file(QStringLiteral("Konfiguracije")));
    // Made while the disk still has room; after fill() the failure should come from saving the
    // snapshot and not from a missing folder.
    ASSERT_TRUE(QDir().mkpath(devicesFolder));
    disk.fill();
    auto write = safeWrite(configurationOf(test::keyRows(5)));
    EXPECT_EQ(write->prepare(), TransferEnd::Failed);
    const QList<test::ScriptedDialogs::Message> messages = dialogs.takeMessages();
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages[0].text.startsWith("Snimak stanja uredjaja pre upisa nije sacuvan:\r"));
    EXPECT_EQ(tableFrames(), 0);
    EXPECT_TRUE(QDir(devicesFolder).entryList({"*.puc"}, QDir::Files).isEmpty()) << "no partial snapshot";
}

// Every end of an attempt leaves its line: verified, cancelled at the preview, a check that failed
// before anything was sent.
TEST_F(SafeWriteTest, EveryAttemptLeavesAHistoryLine)
{
    emulated.device().setState(deviceWithKeys(3));
    auto write = safeWrite(configurationOf(test::keyRows(4)));
    ASSERT_EQ(write->prepare(), TransferEnd::Completed);
    ASSERT_EQ(write->confirm(), TransferEnd::Completed);
    // Five keys, but cancelled at the preview: this line must not count as the last write when the
    // configuration is compared further down.
    write = safeWrite(configurationOf(test::keyRows(5)), {.keys = true});
    ASSERT_EQ(write->prepare(), TransferEnd::Completed);
    write->cancel();
    // Without a model the attempt ends before the device is read, so its history line has no
    // snapshot to name.
    ConfigurationToWrite noModel = configurationOf(test::keyRows(1));
    noModel.DeviceModel.reset();
    write = safeWrite(noModel, {.settings = true});
    EXPECT_EQ(write->prepare(), TransferEnd::Failed);
    dialogs.expectMessages({{Kind::Error, "Interna greska E070!"}});
    dialogs.takeBeeps();

    const WriteHistory lines = history();
    EXPECT_EQ(lines.damagedLines, 0);
    ASSERT_EQ(lines.entries.size(), 3u);
    const WriteHistoryEntry &verified = lines.entries[0];
    EXPECT_EQ(verified.at, kMoment);
    EXPECT_EQ(verified.identification, "Glavni ulaz");
    EXPECT_EQ(verified.model, "PELU-20USB");
    EXPECT_EQ(verified.version, "1.5");
    EXPECT_EQ(verified.source, "Ulaz");
    EXPECT_EQ(verified.written, "podesavanja i kljucevi");
    EXPECT_EQ(verified.snapshotFile, "Uredjaj_Glavni ulaz_2026-03-14_09-26-53.puc");
    EXPECT_EQ(verified.result.text(), "provereno");
    EXPECT_EQ(lines.entries[1].result.text(), "otkazano");
    EXPECT_EQ(lines.entries[1].written, "kljucevi");
    EXPECT_EQ(lines.entries[2].result.text(), "neuspelo pre upisa");
    EXPECT_TRUE(lines.entries[2].snapshotFile.isEmpty());

    // The configuration written is unchanged since; one with another key is not.
    EXPECT_EQ(ChangedSinceLastWrite(lines.entries, "Ulaz", configurationOf(test::keyRows(4))), false);
    // Five keys were prepared by the second attempt but never written, so against the four keys of
    // the verified write this configuration still counts as changed.
    EXPECT_EQ(ChangedSinceLastWrite(lines.entries, "Ulaz", configurationOf(test::keyRows(5))), true);
    // The same four keys with mode 0 in place of 1: a difference in the settings alone is enough.
    EXPECT_EQ(ChangedSinceLastWrite(lines.entries, "Ulaz", configurationOf(test::keyRows(4), 0)), true);
    // No line has "Izlaz" as its source, so there is no last write to compare with and the answer
    // is empty, not false.
    EXPECT_EQ(ChangedSinceLastWrite(lines.entries, "Izlaz", configurationOf(test::keyRows(4))), std::nullopt);
}

// A cancel holds until the point of no return and is ignored after it.
TEST(DeviceOperationTest, ACancelHoldsUntilThePointOfNoReturn)
{
    QList<TransferEnd> finished;
    DeviceOperation operation({.stopPoint = {},
                               .stepStarted = {},
                               .readGaugesChanged = {},
                               .writeGaugesChanged = {},
                               .committed = {},
                               .finished = [&](TransferEnd end) { finished << end; }});
    // A request made while nothing runs is dropped, not kept for the operation that begins next.
    operation.requestCancel();
    EXPECT_FALSE(operation.cancelRequested()) << "nothing runs";
    ASSERT_TRUE(operation.begin());
    EXPECT_FALSE(operation.begin()) << "one at a time";
    EXPECT_TRUE(operation.mayGoOn());
    operation.requestCancel();
    EXPECT_FALSE(operation.mayGoOn());
    // Also clears the way for an operation whose cancel is already waiting: mayGoOn() turns from
    // false back to true.
    operation.commit();
    EXPECT_TRUE(operation.mayGoOn()) << "past the point of no return";
    operation.requestCancel();
    EXPECT_FALSE(operation.cancelRequested());
    operation.finish(TransferEnd::Completed);
    // The first end stands: the second call neither reports again nor replaces the result.
    operation.finish(TransferEnd::Failed);
    EXPECT_EQ(finished, QList<TransferEnd>{TransferEnd::Completed});
    EXPECT_EQ(operation.result(), TransferEnd::Completed);
    ASSERT_TRUE(operation.begin()) << "the next one starts afresh";
    EXPECT_FALSE(operation.committed());
}
