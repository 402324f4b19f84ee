// Who holds which key, and since when: the device register and the doors still to visit for 200
// devices of 512 keys each against 100 ms, the trail of one key in a change log of a million entries
// against 200 ms, and the change log's part of a save of the 102,400-key store after 10,000 changes,
// beside that save measured in the same run (at most 5 % of it).
#include "benchreport.h"
#include "changelog.h"
#include "configstore.h"
#include "configurationsource.h"
#include "deviceregister.h"
#include "devicesoverview.h"
#include "keytrail.h"
#include "snapshotfile.h"
#include "writehistory.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

// Times the questions asked about keys across many devices, and what the change log adds to a
// save. main prepares two temporary folders from the same generated store: one is rebuilt before
// each timed save or append, the other gets a device register, a write history and a long change
// log that are then only read. Each benchmark first makes its own folder current, because the
// store is found through relative paths. The bytes of the freshly written store are kept in
// memory, so that every save starts from the same state.
constexpr int Configurations = 200;
constexpr int KeysPerConfiguration = 512;
constexpr int SessionChanges = 10000;
constexpr int LogEntries = 1000000;

QString name(int configuration)
{
    return QStringLiteral("Vrata %1").arg(configuration, 3, 10, QLatin1Char('0'));
}

// The serial is written as twelve hexadecimal digits, so 424242 becomes 01-000000067932-01.
QString keyId(quint64 serial)
{
    return QStringLiteral("01-%1-01").arg(serial, 12, 16, QLatin1Char('0')).toUpper();
}

// The 200 configurations of 512 keys, saved in the current folder.
void writeStore()
{
    pelu::ConfigStore store;
    store.LoadStore();
    std::vector<pelu::ConfigurationRecord> configurations;
    std::vector<pelu::KeyRecord> keys;
    for (int c = 0; c < Configurations; ++c) {
        configurations.push_back({.DeviceConfigID = name(c),
                                  .DeviceModel = QStringLiteral("PELU-20USB"),
                                  .MaxKeys = 512,
                                  .Mode = 1,
                                  .OnTime = 50,
                                  .MinOffTime = 20});
        // Each configuration has a block of 1000 serials and uses the first 512, so no key occurs
        // twice: configuration 2 holds 2000 to 2511, and the highest serial of all is 199,511.
        for (int k = 0; k < KeysPerConfiguration; ++k)
            keys.push_back(
                {name(c), keyId(quint64(c) * 1000 + quint64(k)), k % 100, QStringLiteral("Vlasnik %1").arg(k)});
    }
    store.settingsRows().append(configurations);
    store.keyRows().append(keys);
    store.SaveStore();
}

// Filled by main before any benchmark runs and not changed afterwards; loadWithSession and the
// second folder are both written from these bytes.
QByteArray pristineStore;
QByteArray pristineRegister;
QString saveFolder;    // the save's benchmarks
QString devicesFolder; // the register's and the trail's

// The store as written, loaded again, with a session of 10,000 changes: 7,000 keys added, 2,000
// removed and 1,000 given another owner.
void loadWithSession(pelu::ConfigStore &store)
{
    QDir::setCurrent(saveFolder);
    // The whole folder goes, not just the two files written below, so the change log that the
    // previous iteration appended to data does not grow from one iteration to the next.
    QDir(QStringLiteral("data")).removeRecursively();
    QDir().mkpath(QStringLiteral("data"));
    for (const auto &[file, bytes] : {std::pair{QStringLiteral("data/Database.xml"), pristineStore},
                                      std::pair{QStringLiteral("data/KeysDatabase.xml"), pristineRegister}}) {
        // The file object ends with each pass of the loop, which closes the file and flushes its
        // bytes before LoadStore reads it.
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        out.write(bytes);
    }
    store.LoadStore();
    std::vector<pelu::KeyRecord> added;
    // Serials from 900,000,000 lie far above the written ones, so these are new keys, 35 for each
    // configuration.
    for (int n = 0; n < SessionChanges * 7 / 10; ++n)
        added.push_back({name(n % Configurations), keyId(quint64(900000000) + quint64(n)), 1, QStringLiteral("Nov")});
    store.keyRows().append(added);
    pelu::Table &keys = store.cdsConfigKeys();
    const std::size_t idField = std::size_t(keys.fieldIndex(u"KeyID"));
    int removed = 0;
    // An identifier ending in 0-01 has a serial divisible by 16. The counter rises only for such
    // rows, because the && stops at the others, and the first 2,000 are removed. The written store
    // alone has 32 of them in each configuration, 6,400 in all, so the limit is always reached.
    static_cast<void>(keys.removeStoredRows([&](pelu::RowView row) {
        return row[idField].toString().endsWith(QLatin1String("0-01")) && removed++ < SessionChanges / 5;
    }));
    keys.first();
    // The new owner text differs from both the written and the added owners, so each of the 1,000
    // edits changes a value.
    for (int n = 0; n < SessionChanges / 10; ++n, keys.next()) {
        keys.edit();
        keys.setValue(u"Owner", QStringLiteral("Vlasnik posle %1").arg(n));
        keys.post();
    }
}

// The whole save after the session, with the load and the session's changes outside the timer. It
// is also the measure against which main sets BM_ChangeLogAppend.
void BM_StoreSave(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        {
            pelu::ConfigStore store;
            loadWithSession(store);
            state.ResumeTiming();
            store.SaveStore();
            // The timer stops before the inner scope closes, so the destruction of the store is
            // not counted.
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
}

// What the save adds for the change log: the session's changes, appended.
void BM_ChangeLogAppend(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        {
            pelu::ConfigStore store;
            loadWithSession(store);
            state.ResumeTiming();
            // The store is not saved here, so the timed part is the collecting of the session's
            // lines and their append alone.
            const QString failure = pelu::AppendChangeLog(QStringLiteral("data"), store.sessionChanges().lines(),
                                                          pelu::CurrentUserAndHost());
            benchmark::DoNotOptimize(failure);
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
}

// 200 devices, each written with its configuration; half the configurations changed since.
void writeDevices()
{
    pelu::ConfigStore store;
    store.LoadStore();
    const QString devices = pelu::DevicesFolder(store.exchangeFolder());
    QDir().mkpath(devices);
    QSet<QString> names;
    for (int c = 0; c < Configurations; ++c)
        names.insert(name(c));
    // Taken before the new keys are added below, so the digests, the register and the history
    // describe the configurations as first written.
    const QHash<QString, pelu::ConfigurationToWrite> configurations = pelu::ConfigurationsToWrite(store, names);
    const QDateTime at = QDateTime::currentDateTime().addDays(-1);
    std::vector<pelu::RegisteredDevice> register_;
    QByteArray history = "# Istorija\n";
    for (int c = 0; c < Configurations; ++c) {
        const pelu::ConfigurationToWrite &written = configurations.value(name(c));
        const pelu::WriteDigests digests = pelu::DigestsOfWrite(written, {true, true});
        // The values 1, 50 and 20 are the Mode, OnTime and MinOffTime that writeStore gives each
        // configuration, so the settings on the device agree with the store and only the keys will
        // differ.
        pelu::RegisteredDevice device{
            QStringLiteral("Uredjaj %1").arg(c),           QStringLiteral("PELU-20USB"),      "1.5", 512, at, at,
            pelu::WrittenSettings{at, name(c), 1, 50, 20}, pelu::WrittenKeys{at, name(c), {}}};
        // The device gets its rows in the form in which its slots would be read back, one for each
        // key of the configuration.
        for (std::size_t slot = 0; slot < written.keys.rows().size(); ++slot)
            device.keys->rows.push_back(written.keys.slotAsRead(int(slot)));
        register_.push_back(device);
        // One history line has ten fields parted by tabs, the last two being the digests of the
        // settings and the keys.
        history +=
            (QStringList{at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), device.identification, "PELU-20USB", "1.5",
                         name(c), "podesavanja i kljucevi", "", "provereno", digests.settings, digests.keys}
                 .join(u'\t') +
             u'\n')
                .toUtf8();
    }
    QFile registerFile(pelu::DeviceRegisterPath(devices));
    registerFile.open(QIODevice::WriteOnly);
    registerFile.write(pelu::DeviceRegisterBytes(register_));
    QFile historyFile(pelu::WriteHistoryPath(devices));
    historyFile.open(QIODevice::WriteOnly);
    historyFile.write(history);
    // One more key in every second configuration makes its keys differ from those last written,
    // which gives the 100 doors that BM_DevicesRegister expects.
    std::vector<pelu::KeyRecord> added;
    for (int c = 0; c < Configurations; c += 2)
        added.push_back({name(c), keyId(quint64(800000000) + quint64(c)), 1, QStringLiteral("Nov")});
    store.keyRows().append(added);
    store.SaveStore();
}

void BM_DevicesRegister(benchmark::State &state)
{
    QDir::setCurrent(devicesFolder);
    pelu::ConfigStore store;
    store.LoadStore(pelu::ConfigStore::Access::ReadOnly);
    const QString devices = pelu::DevicesFolder(store.exchangeFolder());
    for (auto _ : state) {
        // Both steps are timed: reading the overview from the files and picking the doors from it.
        const pelu::DevicesOverview overview = pelu::ReadDevicesOverview(store, devices);
        const std::vector<pelu::DeviceOverview> doors = pelu::DoorsToVisit(overview);
        if (doors.size() != std::size_t(Configurations / 2))
            state.SkipWithError("wrong number of doors");
    }
}

// The store's own serials end below this one, so the trail of this key comes from the change log.
const QString TracedKey = keyId(424242);

// A million entries of the change log, twenty of them the traced key's.
void writeChangeLog(const QString &dataFolder)
{
    std::vector<pelu::StoreChange> changes;
    const QDateTime at = QDateTime::currentDateTime().addDays(-30);
    for (int n = 0; n < LogEntries; ++n) {
        // True for n = 7, 50,007 and so on up to 950,007, twenty times. Entry 424,242 has the same
        // identifier through its own serial, so the check in BM_KeyHistory is a lower bound.
        const bool traced = n % (LogEntries / 20) == 7;
        changes.push_back({.kind = n % 3 == 0 ? pelu::StoreChange::KeyRemoved : pelu::StoreChange::KeyAdded,
                           .configuration = name(n % Configurations),
                           .keyId = traced ? TracedKey : keyId(quint64(n)),
                           .groupAfter = n % 100,
                           .ownerAfter = QStringLiteral("Vlasnik %1").arg(n % 5000)});
        // Writing in batches of 100,000 bounds the memory used. LogEntries must stay a multiple of
        // the batch, since entries left over after the loop are not written. Each batch has one
        // time, that of its last entry; the last one lies 999,999 seconds, under twelve days,
        // after a start 30 days ago, so no entry is in the future.
        if (changes.size() == 100000) {
            static_cast<void>(
                pelu::AppendChangeLog(dataFolder, changes, at.addSecs(n), QStringLiteral("admin@racunar")));
            changes.clear();
        }
    }
}

void BM_KeyHistory(benchmark::State &state)
{
    QDir::setCurrent(devicesFolder);
    pelu::ConfigStore store;
    store.LoadStore(pelu::ConfigStore::Access::ReadOnly);
    for (auto _ : state) {
        const pelu::KeyTrail trail = pelu::TrailOfKey(store, TracedKey);
        if (trail.events.size() < 20)
            state.SkipWithError("the trail lacks entries");
    }
}

} // namespace

// The count is fixed because the library otherwise chooses it from the timed part alone, and the
// untimed rebuilding of the store would be repeated many times over.
BENCHMARK(BM_StoreSave)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ChangeLogAppend)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DevicesRegister)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyHistory)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QTemporaryDir folder;
    saveFolder = folder.path();
    QDir::setCurrent(saveFolder);
    writeStore();
    // The pairs hold pointers, so the bytes read go into the two globals. This must come before
    // any benchmark replaces the files.
    for (auto &[file, bytes] : {std::pair{QStringLiteral("data/Database.xml"), &pristineStore},
                                std::pair{QStringLiteral("data/KeysDatabase.xml"), &pristineRegister}}) {
        QFile in(file);
        in.open(QIODevice::ReadOnly);
        *bytes = in.readAll();
    }
    QTemporaryDir otherFolder;
    devicesFolder = otherFolder.path();
    QDir::setCurrent(devicesFolder);
    for (const auto &[file, bytes] : {std::pair{QStringLiteral("data/Database.xml"), pristineStore},
                                      std::pair{QStringLiteral("data/KeysDatabase.xml"), pristineRegister}}) {
        QDir().mkpath(QStringLiteral("data"));
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        out.write(bytes);
    }
    writeDevices();
    writeChangeLog(devicesFolder + QStringLiteral("/data"));
    // The append has no limit in milliseconds; its 0.05 is the share of BM_StoreSave it may take.
    return pelu::bench::runAndReport(argc, argv,
                                     {{"changelog_append_at_save", "BM_ChangeLogAppend", "BM_StoreSave", 0, 0.05},
                                      {"devices_register_200", "BM_DevicesRegister", "", 100.0},
                                      {"key_history_1m", "BM_KeyHistory", "", 200.0}});
}
