/*
 * Checks which backups a ConfigStore keeps, lists, removes and restores. The rotation test works
 * on made-up StoreBackup values; the others load a store in a fresh test::WorkingFolder, append
 * rows, save, and compare the files on disk byte by byte. A save copies the files it is about to
 * replace, not those it writes, so the newest backup, the front of the list, lags one save behind
 * the store. That is why two saves are needed before a backup holds what the store holds, and why
 * a further save of the same content adds none. A store that goes on being used after a save first
 * has enableControls called on both data sets.
 */
#include "atomicfile.h"
#include "changelog.h"
#include "configstore.h"
#include "storebackups.h"
#include "workingfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace pelu;

namespace {

// Noon leaves room to step back by minutes without changing the date: the oldest entry of sameDay
// is 24 minutes earlier, at 11:36 of the same day.
const QDateTime kNoon(QDate(2027, 1, 3), QTime(12, 0, 0));

// A file that cannot be opened reads as no bytes at all, so a missing file and an empty one
// compare equal here.
QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A store in its own folder: configurations are added and saved, each save keeping a backup.
class StoreBackupsTest : public ::testing::Test
{
protected:
    StoreBackupsTest() { m_store.LoadStore(); }

    QString data() const { return m_folder.file("data"); }

    // The same keyId goes into the key row and the register row, so the key belongs to a
    // configuration and is registered too. The rows pile up over calls: after "Ulaz" and then
    // "Izlaz" the store holds both.
    void addAndSave(const QString &name, const QString &keyId)
    {
        m_store.settingsRows().append({{.DeviceConfigID = name, .DeviceModel = QStringLiteral("PELU-20USB")}});
        m_store.keyRows().append(
            {{.DeviceConfigID = name, .KeyID = keyId, .Group = 1, .Owner = QStringLiteral("Ana")}});
        m_store.registerRows().append({{.KeyID = keyId, .Owner = QStringLiteral("Ana")}});
        save();
    }

    // An ASSERT in a helper ends only the helper: if the backup failed, the test is marked as
    // failed but runs on, with the enableControls calls skipped.
    void save()
    {
        m_store.SaveStore();
        ASSERT_EQ(m_store.backupFailure(), QString());
        m_store.cdsConfigSettings().enableControls();
        m_store.cdsConfigKeys().enableControls();
    }

    std::vector<StoreBackup> backups() const { return ListStoreBackups(data()).backups; }

    // Must stay declared before m_store, since members are built in this order. The store is given
    // no path, yet its files are looked for in this folder, so the folder has to exist when
    // LoadStore runs.
    test::WorkingFolder m_folder;
    ConfigStore m_store;
};

// Nothing is made on disk: the folder is only a name, such as 2027-01-03_12-00-00 for kNoon. The
// small default size keeps the size cap out of the cases that are about counts and days.
StoreBackup backupOn(const QDateTime &at, qint64 bytes = 1000)
{
    return {at.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")), at, bytes};
}

} // namespace

TEST(StoreBackupRotation, KeepsTheLastSavesAndOneADayWithinTheCap)
{
    const QDate today = kNoon.date();
    struct Case
    {
        const char *what;
        std::vector<StoreBackup> backups;
        // Indexes into backups, in rising order. As the lists run from newest to oldest, a higher
        // index is an older backup.
        std::vector<int> removed;
    };
    std::vector<StoreBackup> sameDay, daily, large;
    for (int n = 0; n < kKeptSaves + 5; ++n)
        sameDay.push_back(backupOn(kNoon.addSecs(-60 * n)));
    for (int n = 0; n < kKeptDays + 10; ++n)
        daily.push_back(backupOn(kNoon.addDays(-n)));
    // Two of these together exceed the cap by at least a byte, so only the newest stays, although
    // all three are among the last saves and of today.
    for (int n = 0; n < 3; ++n)
        large.push_back(backupOn(kNoon.addSecs(-n), kBackupsSizeCap / 2 + 1));
    // Index n is the backup of n days ago, and today counts as the first kept day, so the first
    // index to go is kKeptDays itself.
    std::vector<int> dailyRemoved;
    for (int n = kKeptDays; n < kKeptDays + 10; ++n)
        dailyRemoved.push_back(n);
    // The indexes of the first case are written out for a kKeptSaves of 20: entries 0 to 19 stay
    // and the five older ones go. Another value of that constant needs other numbers here.
    const Case cases[] = {
        {"twenty of one day, and five more", sameDay, {20, 21, 22, 23, 24}},
        {"one a day for forty days", daily, dailyRemoved},
        {"each over half the cap", large, {1, 2}},
        {"none", {}, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(BackupsToRemove(c.backups, today), c.removed) << c.what;

    // A day's newest of today and the last days is kept past the twenty saves of today.
    std::vector<StoreBackup> mixed = sameDay;
    // Index 25, the newest of yesterday, stays as that day's backup. Index 26, one second older,
    // is neither among the last saves nor the newest of its day, so it goes.
    mixed.push_back(backupOn(kNoon.addDays(-1)));
    mixed.push_back(backupOn(kNoon.addDays(-1).addSecs(-1)));
    EXPECT_EQ(BackupsToRemove(mixed, today), (std::vector<int>{20, 21, 22, 23, 24, 26}));
}

TEST_F(StoreBackupsTest, EachSaveKeepsTheFilesItReplacesOnceAndPrivately)
{
    addAndSave("Ulaz", "F6-000000598E16-01"); // the first save replaces the empty store files
    const QByteArray afterFirst = bytesOf(m_folder.file("data/Database.xml"));
    m_store.SaveStore(); // keeps the first save's files
    m_store.cdsConfigSettings().enableControls();
    m_store.cdsConfigKeys().enableControls();
    addAndSave("Izlaz", "0A-000000000001-01"); // the same files again: the newest backup holds them

    const std::vector<StoreBackup> backups = ListStoreBackups(data()).backups;
    // Three saves leave two backups: the first kept the empty files, the second those with Ulaz,
    // and the third found those same files already in the newest backup.
    ASSERT_EQ(backups.size(), 2u);
    EXPECT_EQ(bytesOf(backups[0].folder + "/Database.xml"), afterFirst);
    const StoreContent newest = ReadBackupContent(backups[0]);
    EXPECT_EQ(newest.configurations, QSet<QString>{"Ulaz"});
    EXPECT_EQ(newest.keys.size(), 1);
    // In Qt's permission flags the two low hex digits are the rights of the group and of others,
    // so a zero result means that only the owner has access.
    EXPECT_EQ(QFileInfo(data() + "/Rezervne_kopije").permissions() & 0x0077, 0);
    EXPECT_EQ(QFileInfo(backups[0].folder).permissions() & 0x0077, 0);

    // The differences are told as what a restore would do to the present store. The backup knows
    // only Ulaz and the store has Ulaz and Izlaz, so Izlaz and its one key would be removed.
    const BackupDifferences differences = DifferencesOfBackup(newest, StoreContentOf(m_store));
    EXPECT_EQ(differences.configurationsRemoved, QStringList{"Izlaz"});
    EXPECT_EQ(differences.keysRemoved, 1);
    EXPECT_EQ(differences.lines(), (QStringList{"Uklanja konfiguracije: Izlaz", "Kljuceva u konfiguracijama: +0 -1"}));
}

TEST_F(StoreBackupsTest, ARestoredBackupIsTheStoreItCopiedAndItsOwnRestoreUndoesIt)
{
    addAndSave("Ulaz", "F6-000000598E16-01");
    const QByteArray withUlaz = bytesOf(m_folder.file("data/Database.xml"));
    addAndSave("Izlaz", "0A-000000000001-01");
    const QByteArray withBoth = bytesOf(m_folder.file("data/Database.xml"));

    // The second save kept what the first had written, so the newest backup is the store with Ulaz
    // alone.
    const StoreBackup ulaz = ListStoreBackups(data()).backups.front();
    ASSERT_EQ(bytesOf(ulaz.folder + "/Database.xml"), withUlaz);
    QString keptAs;
    // The restore first keeps the files it replaces and gives their folder back in keptAs; that
    // backup is what makes the restore reversible below.
    ASSERT_EQ(RestoreStoreBackup(m_store, ulaz, kNoon.addDays(1), &keptAs), QString());
    EXPECT_EQ(bytesOf(m_folder.file("data/Database.xml")), withUlaz);
    EXPECT_EQ(bytesOf(keptAs + "/Database.xml"), withBoth);
    // The change log tells what the restore took away.
    const std::vector<ChangeLogEntry> logged = ReadChangeLogOfKey(data(), "0A-000000000001-01").entries;
    ASSERT_FALSE(logged.empty());
    // The key came only with Izlaz, which the restored files lack, so the last entry about it has
    // to be its revocation.
    EXPECT_EQ(logged.back().change.kind, StoreChange::KeyRevoked);

    const StoreBackup kept = ListStoreBackups(data()).backups.front();
    ASSERT_EQ(kept.folder, keptAs);
    QString keptAgain;
    ASSERT_EQ(RestoreStoreBackup(m_store, kept, kNoon.addDays(2), &keptAgain), QString());
    EXPECT_EQ(bytesOf(m_folder.file("data/Database.xml")), withBoth);
    EXPECT_EQ(bytesOf(keptAgain + "/Database.xml"), withUlaz);
}

TEST_F(StoreBackupsTest, ADamagedBackupFolderIsReadAsFarAsItCanBe)
{
    addAndSave("Ulaz", "F6-000000598E16-01");
    const QString root = data() + "/Rezervne_kopije";
    ASSERT_TRUE(QDir().mkpath(root + "/nije-datum"));
    ASSERT_TRUE(QDir().mkpath(root + "/2027-01-01_10-00-00")); // no store file in it
    ASSERT_TRUE(QDir().mkpath(root + "/2027-01-02_10-00-00"));
    QFile damaged(root + "/2027-01-02_10-00-00/Database.xml");
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // XML that breaks off in the middle. The folder has a valid date and a store file, so it is
    // still listed; the damage shows only when ReadBackupContent parses it.
    damaged.write("<?xml version=\"1.0\"?><DATAPACKET><METADATA>");
    damaged.close();
    QFile stray(root + "/datoteka.txt");
    ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    stray.close();

    const StoreBackups list = ListStoreBackups(data());
    // The two listed backups are the one made by the save and the one with broken XML. Of the
    // three other entries put in the folder, two are counted as passed over.
    EXPECT_EQ(list.passedOver, 2);
    ASSERT_EQ(list.backups.size(), 2u);
    EXPECT_EQ(list.backups[1].at, QDateTime(QDate(2027, 1, 2), QTime(10, 0)));
    EXPECT_FALSE(ReadBackupContent(list.backups[1]).error.isEmpty());
    EXPECT_TRUE(ReadBackupContent(list.backups[0]).error.isEmpty());
}

namespace {

// Truncates and rewrites the file under its own name, so an existing file stays the same file with
// new content. To put another file in its place, write beside it and rename.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// The same number of bytes, one of them other.
QByteArray otherBytesOfTheSameSize(QByteArray bytes)
{
    // Choosing between two letters makes sure the byte really changes, even where it was an x
    // already. The array must hold at least one byte.
    bytes[bytes.size() / 2] = bytes[bytes.size() / 2] == 'x' ? 'y' : 'x';
    return bytes;
}

} // namespace

// Whether the newest backup holds the store's files is told by its links and by the hashes the store
// and the backup's record know, never by reading them; so only the very files the record was made of
// may stand for the store: a file put in the backup's place or written since never does.
TEST(StoreBackupIdentity, ANeededBackupIsKeptWhateverTheNewestBackupFolderClaims)
{
    const struct
    {
        const char *what;
        std::function<void(const QString &newest, const QString &root)> change; // of the newest backup
        // Whether the next save of an unchanged store must add a backup, because the newest one
        // can no longer stand for the store's files.
        bool keepsOneMore;
    } cases[] = {
        {"untouched: it holds the store's files", [](const QString &, const QString &) {}, false},
        {"its store file replaced by other bytes of the same size, its record left",
         [](const QString &newest, const QString &) {
             // Made before the old one goes, so that it cannot get the old one's inode again.
             const QString file = newest + "/Database.xml";
             writeBytes(file + ".new", otherBytesOfTheSameSize(bytesOf(file)));
             ASSERT_EQ(std::rename(QFile::encodeName(file + ".new"), QFile::encodeName(file)), 0);
         },
         true},
        {"its store file written over in place, as a later write moves its time",
         [](const QString &newest, const QString &) {
             const QString file = newest + "/Database.xml";
             writeBytes(file, otherBytesOfTheSameSize(bytesOf(file)));
             // ReadWrite opens the file without emptying it, which WriteOnly alone would do.
             QFile touched(file);
             ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
             // Set five seconds ahead, the time surely differs from the recorded one, even if the
             // rewrite came within the same tick of the file system's clock.
             ASSERT_TRUE(
                 touched.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
         },
         true},
        {"its record damaged",
         [](const QString &newest, const QString &) {
             // One very long line without meaning, then a line that names the store file but has
             // no readable values after it.
             writeBytes(newest + "/.hashes", QByteArray(8192, 'f') + "\nDatabase.xml zz 1 2 3 4\n");
         },
         true},
        {"its record a pipe, which would keep a read waiting",
         [](const QString &newest, const QString &) {
             const QByteArray record = QFile::encodeName(newest + "/.hashes");
             ASSERT_EQ(std::remove(record.constData()), 0);
             // Opening a pipe for reading waits until somebody opens it for writing, and nobody
             // does here, so a save that simply opened the record would hang the test.
             ASSERT_EQ(::mkfifo(record.constData(), 0600), 0);
         },
         true},
        {"a later folder beside it, of other bytes of the same sizes, with a copy of its record",
         [](const QString &newest, const QString &root) {
             // The year 2099 puts this folder ahead of the real backups as the newest. Its record
             // is copied unchanged while both store files differ by a byte, so names, sizes and
             // record all agree and only the content does not.
             const QString crafted = root + "/2099-01-01_00-00-00";
             ASSERT_TRUE(QDir().mkpath(crafted));
             for (const char *name : {"Database.xml", "KeysDatabase.xml", ".hashes"}) {
                 const QByteArray bytes = bytesOf(newest + '/' + name);
                 writeBytes(crafted + '/' + name, name[0] == '.' ? bytes : otherBytesOfTheSameSize(bytes));
             }
         },
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        test::WorkingFolder folder;
        const QString data = folder.file("data");
        ConfigStore store;
        store.LoadStore();
        store.settingsRows().append({{.DeviceConfigID = "Ulaz", .DeviceModel = "PELU-20USB"}});
        for (int save = 0; save < 2; ++save) { // the second keeps the files of the first
            store.SaveStore();
            store.cdsConfigSettings().enableControls();
            store.cdsConfigKeys().enableControls();
        }
        const QByteArray saved = bytesOf(data + "/Database.xml");
        ASSERT_EQ(ListStoreBackups(data).backups.size(), 2u);
        // The precondition of each case: the newest backup equals the store's file now, so without
        // the change the next save would have nothing to keep.
        ASSERT_EQ(bytesOf(ListStoreBackups(data).backups.front().folder + "/Database.xml"), saved);
        c.change(ListStoreBackups(data).backups.front().folder, data + "/Rezervne_kopije");
        // Counted after the change, since the planted later folder may itself be listed as a
        // backup.
        const size_t before = ListStoreBackups(data).backups.size();

        store.SaveStore(); // the same store once more
        ASSERT_EQ(store.backupFailure(), QString());
        const std::vector<StoreBackup> after = ListStoreBackups(data).backups;
        EXPECT_EQ(after.size(), before + (c.keepsOneMore ? 1 : 0));
        if (c.keepsOneMore) {
            // The count alone would not tell what was kept. A backup with the saved bytes must
            // exist beside the planted folder, and it must carry today's date even when a folder
            // of 2099 is there.
            const auto kept = std::find_if(after.begin(), after.end(), [&](const StoreBackup &backup) {
                return bytesOf(backup.folder + "/Database.xml") == saved &&
                       !backup.folder.endsWith("2099-01-01_00-00-00");
            });
            EXPECT_TRUE(kept != after.end() && kept->at.date() == QDate::currentDate());
        }
    }
}

// The store and its backups as a later start finds them: a store opened and closed without a change
// keeps no backup more, by the record each backup has of its files.
TEST(StoreBackupIdentity, AStartThatChangesNothingKeepsNoBackupMore)
{
    test::WorkingFolder folder;
    const QString data = folder.file("data");
    // Each call builds its own ConfigStore and drops it at the end, so what the next one knows of
    // earlier saves can come only from the disk.
    const auto run = [](const std::function<void(ConfigStore &)> &work) {
        ConfigStore store;
        store.LoadStore();
        work(store);
        store.SaveStore();
        ASSERT_EQ(store.backupFailure(), QString());
    };
    run([](ConfigStore &store) {
        store.settingsRows().append({{.DeviceConfigID = "Ulaz", .DeviceModel = "PELU-20USB"}});
    });
    run([](ConfigStore &) {}); // keeps the files the first run saved
    const std::vector<StoreBackup> kept = ListStoreBackups(data).backups;
    ASSERT_EQ(kept.size(), 2u);
    for (int start = 0; start < 3; ++start)
        run([](ConfigStore &) {});
    EXPECT_EQ(ListStoreBackups(data).backups.size(), kept.size());
    // The same folder in front shows that no backup was swapped for a new one while the count
    // stayed equal.
    EXPECT_EQ(ListStoreBackups(data).backups.front().folder, kept.front().folder);
}

// A restore whose second file cannot be written leaves the store as it was: both files or neither.
TEST_F(StoreBackupsTest, ARestoreThatFailsHalfWayLeavesTheStoreWhole)
{
    addAndSave("Ulaz", "F6-000000598E16-01");
    addAndSave("Izlaz", "0A-000000000001-01");
    const QByteArray store = bytesOf(data() + "/Database.xml");
    const QByteArray keys = bytesOf(data() + "/KeysDatabase.xml");
    const StoreBackup ulaz = backups().front();
    // The second file has to differ between backup and store, otherwise a restore that stopped
    // half way could not be told from a whole one.
    ASSERT_NE(bytesOf(ulaz.folder + "/KeysDatabase.xml"), keys);

    // The hook returns an error number to make a step fail, or 0 to let it through. Only renames
    // are counted, and only the second fails, so the first file is already in place when the error
    // comes and the later renames needed to put it back still work.
    const WriteStepHook previous = setWriteStepHook(
        [renames = 0](WriteStep step) mutable { return step == WriteStep::Rename && ++renames == 2 ? ENOSPC : 0; });
    QString keptAs;
    const QString failure = RestoreStoreBackup(m_store, ulaz, kNoon.addDays(1), &keptAs);
    // Put back before the checks, so that the second attempt and the tests that follow write
    // without the made-up error.
    setWriteStepHook(previous);
    EXPECT_TRUE(failure.contains(qt_error_string(ENOSPC))) << failure.toStdString();
    EXPECT_EQ(bytesOf(data() + "/Database.xml"), store);
    EXPECT_EQ(bytesOf(data() + "/KeysDatabase.xml"), keys);
    // Hidden files are listed too, so that a temporary file left over cannot escape by a name that
    // starts with a dot.
    EXPECT_EQ(QDir(data()).entryList({"*.saving-*"}, QDir::Files | QDir::Hidden), QStringList());

    // Tried again, it restores both.
    ASSERT_EQ(RestoreStoreBackup(m_store, ulaz, kNoon.addDays(1), &keptAs), QString());
    EXPECT_EQ(bytesOf(data() + "/Database.xml"), bytesOf(ulaz.folder + "/Database.xml"));
    EXPECT_EQ(bytesOf(data() + "/KeysDatabase.xml"), bytesOf(ulaz.folder + "/KeysDatabase.xml"));
}
