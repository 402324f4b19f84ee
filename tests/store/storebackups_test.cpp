#include "changelog.h"
#include "configstore.h"
#include "storebackups.h"
#include "workingfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace pelu;

namespace {

const QDateTime kNoon(QDate(2027, 1, 3), QTime(12, 0, 0));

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

    void addAndSave(const QString &name, const QString &keyId)
    {
        m_store.settingsRows().append({{.DeviceConfigID = name, .DeviceModel = QStringLiteral("PELU-20USB")}});
        m_store.keyRows().append(
            {{.DeviceConfigID = name, .KeyID = keyId, .Group = 1, .Owner = QStringLiteral("Ana")}});
        m_store.SaveStore();
        ASSERT_EQ(m_store.backupFailure(), QString());
        m_store.cdsConfigSettings().enableControls();
        m_store.cdsConfigKeys().enableControls();
    }

    test::WorkingFolder m_folder;
    ConfigStore m_store;
};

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
        std::vector<int> removed;
    };
    std::vector<StoreBackup> sameDay, daily, large;
    for (int n = 0; n < kKeptSaves + 5; ++n)
        sameDay.push_back(backupOn(kNoon.addSecs(-60 * n)));
    for (int n = 0; n < kKeptDays + 10; ++n)
        daily.push_back(backupOn(kNoon.addDays(-n)));
    for (int n = 0; n < 3; ++n)
        large.push_back(backupOn(kNoon.addSecs(-n), kBackupsSizeCap / 2 + 1));
    std::vector<int> dailyRemoved;
    for (int n = kKeptDays; n < kKeptDays + 10; ++n)
        dailyRemoved.push_back(n);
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
    ASSERT_EQ(backups.size(), 2u);
    EXPECT_EQ(bytesOf(backups[0].folder + "/Database.xml"), afterFirst);
    const StoreContent newest = ReadBackupContent(backups[0]);
    EXPECT_EQ(newest.configurations, QSet<QString>{"Ulaz"});
    EXPECT_EQ(newest.keys.size(), 1);
    EXPECT_EQ(QFileInfo(data() + "/Rezervne_kopije").permissions() & 0x0077, 0);
    EXPECT_EQ(QFileInfo(backups[0].folder).permissions() & 0x0077, 0);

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

    const StoreBackup ulaz = ListStoreBackups(data()).backups.front();
    ASSERT_EQ(bytesOf(ulaz.folder + "/Database.xml"), withUlaz);
    QString keptAs;
    ASSERT_EQ(RestoreStoreBackup(data(), ulaz, kNoon.addDays(1), &keptAs), QString());
    EXPECT_EQ(bytesOf(m_folder.file("data/Database.xml")), withUlaz);
    EXPECT_EQ(bytesOf(keptAs + "/Database.xml"), withBoth);
    // The change log tells what the restore took away.
    const std::vector<ChangeLogEntry> logged = ReadChangeLogOfKey(data(), "0A-000000000001-01").entries;
    ASSERT_FALSE(logged.empty());
    EXPECT_EQ(logged.back().change.kind, StoreChange::KeyRevoked);

    const StoreBackup kept = ListStoreBackups(data()).backups.front();
    ASSERT_EQ(kept.folder, keptAs);
    QString keptAgain;
    ASSERT_EQ(RestoreStoreBackup(data(), kept, kNoon.addDays(2), &keptAgain), QString());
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
    damaged.write("<?xml version=\"1.0\"?><DATAPACKET><METADATA>");
    damaged.close();
    QFile stray(root + "/datoteka.txt");
    ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    stray.close();

    const StoreBackups list = ListStoreBackups(data());
    EXPECT_EQ(list.passedOver, 2);
    ASSERT_EQ(list.backups.size(), 2u);
    EXPECT_EQ(list.backups[1].at, QDateTime(QDate(2027, 1, 2), QTime(10, 0)));
    EXPECT_FALSE(ReadBackupContent(list.backups[1]).error.isEmpty());
    EXPECT_TRUE(ReadBackupContent(list.backups[0]).error.isEmpty());
}
