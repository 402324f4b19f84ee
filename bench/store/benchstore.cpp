// The store with 200 configurations of 512 keys each: load and save against pugixml handling the
// same file, the hash of the files' bytes that the load takes as its share of the load, the load also against pugixml
// with the decoding of every value into typed rows and the sort of the key order, the key list's filter change against
// its frame budget, and the load's peak memory; a key added with its journal entry written against the frame budget,
// and synced against the second within which the journal promises it, the rows of a large import recorded against the
// same import unrecorded, and ten thousand journalled changes made again at start against one second, as is the delete
// of a configuration of a million keys.
#include "benchreport.h"
#include "codepage.h"
#include "configcommands.h"
#include "configstore.h"
#include "contenthash.h"
#include "datapacket.h"
#include "journalrowrules.h"
#include "pugixmlpeer.h"
#include "recoveryjournal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QVariant>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <pugixml.hpp>
#include <string>

namespace {

constexpr int Configurations = 200;
constexpr int KeysPerConfiguration = 512;
constexpr const char *MeasureLoadArgument = "--measure-load-memory";

QString configurationName(int number)
{
    return QStringLiteral("Konfiguracija %1").arg(number, 3, 10, QLatin1Char('0'));
}

QString keyId(QRandomGenerator &random)
{
    return QStringLiteral("%1-%2-%3")
        .arg(random.bounded(256), 2, 16, QLatin1Char('0'))
        .arg(random.generate64() & 0xFFFFFFFFFFFFull, 12, 16, QLatin1Char('0'))
        .arg(random.bounded(256), 2, 16, QLatin1Char('0'))
        .toUpper();
}

// Writes data/Database.xml and data/KeysDatabase.xml into the current folder: one configuration per
// entry of keyCounts, with that many keys.
void writeStore(const std::vector<int> &keyCounts)
{
    const QStringList firstNames =
        QString::fromUtf8("Đorđe Šćepan Čedomir Žarko Ljiljana Ana Petar Milica").split(u' ');
    const QStringList lastNames = QString::fromUtf8("Šćepanović Đurić Čolić Žižić O'Brien Petrović Kovač").split(u' ');
    QRandomGenerator random(20240131);
    pelu::Table store(QStringLiteral("cdsConfigs"), pelu::ConfigStore::storeRowFields());
    store.createDataSet();
    const int configurations = int(keyCounts.size());
    for (int number = 0; number < configurations; ++number) {
        store.append();
        store.setValue(u"DeviceConfigID", configurationName(number));
        store.setValue(u"DataType", QStringLiteral("Settings"));
        store.setValue(u"Memo", QStringLiteral("Objekat %1\r\nUlaz \"B\", sprat %2\r\nNapomena: čuvar ima ključ")
                                    .arg(number)
                                    .arg(number % 7));
        store.setValue(u"DeviceModel", QStringLiteral("PELU-20USB"));
        store.setValue(u"MaxKeys", std::min(keyCounts[size_t(number)], 65535));
        store.setValue(u"Mode", number % 3);
        store.setValue(u"OnTime", 50);
        store.setValue(u"MinOffTime", 20);
        store.post();
    }
    for (int number = 0; number < configurations; ++number) {
        for (int key = 0; key < keyCounts[size_t(number)]; ++key) {
            store.append();
            store.setValue(u"DeviceConfigID", configurationName(number));
            store.setValue(u"DataType", QStringLiteral("Keys"));
            store.setValue(u"KeyID", keyId(random));
            store.setValue(u"Group", int(random.bounded(100)));
            store.setValue(u"Owner", firstNames.at(random.bounded(firstNames.size())) + u' ' +
                                         lastNames.at(random.bounded(lastNames.size())));
            store.post();
        }
    }
    store.mergeChangeLog();
    QDir().mkpath(QStringLiteral("data"));
    pelu::savePacketFile(store, QStringLiteral("data/Database.xml"));

    pelu::Table keysRegister(QStringLiteral("cdsKeysDatabase"), pelu::ConfigStore::registerFields());
    keysRegister.createDataSet();
    keysRegister.mergeChangeLog();
    pelu::savePacketFile(keysRegister, QStringLiteral("data/KeysDatabase.xml"));
}

QByteArray storeBytes()
{
    QFile file(QStringLiteral("data/Database.xml"));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

void BM_StoreLoad(benchmark::State &state)
{
    for (auto _ : state) {
        pelu::ConfigStore store;
        store.LoadStore();
        benchmark::DoNotOptimize(store.cdsConfigKeys().recordCount());
    }
}

// The part of the load that knows the store by its content: the hash of both files' bytes.
void BM_StoreFilesHash(benchmark::State &state)
{
    const QByteArray store = storeBytes();
    QFile registerFile(QStringLiteral("data/KeysDatabase.xml"));
    registerFile.open(QIODevice::ReadOnly);
    const QByteArray keysRegister = registerFile.readAll();
    for (auto _ : state) {
        benchmark::DoNotOptimize(pelu::contentHashOf(store));
        benchmark::DoNotOptimize(pelu::contentHashOf(keysRegister));
    }
}

void BM_PugixmlParse(benchmark::State &state)
{
    for (auto _ : state) {
        const QByteArray bytes = storeBytes();
        pugi::xml_document document;
        benchmark::DoNotOptimize(document.load_buffer(bytes.constData(), size_t(bytes.size())));
    }
}

// What a loader built on pugixml would do beside its parse: every value of every row decoded into
// its type (texts from the code page, numbers from their digits), and the key rows put in the key
// list's order (group, owner, identifier).
void BM_PugixmlParseAndDecode(benchmark::State &state)
{
    const pelu::CodePage &codePage = pelu::CodePage::windows1250();
    const QList<pelu::FieldDef> fields = pelu::ConfigStore::storeRowFields();
    std::vector<QByteArray> names;
    for (const pelu::FieldDef &field : fields)
        names.push_back(field.name.toLatin1());
    const auto isNumber = [](pelu::FieldType type) {
        return type == pelu::FieldType::Word || type == pelu::FieldType::Integer;
    };
    for (auto _ : state) {
        const QByteArray bytes = storeBytes();
        pugi::xml_document document;
        document.load_buffer(bytes.constData(), size_t(bytes.size()), pugi::parse_default, pugi::encoding_latin1);
        std::vector<QVariant> cells;
        for (const pugi::xml_node row : document.child("DATAPACKET").child("ROWDATA").children("ROW")) {
            for (qsizetype field = 0; field < fields.size(); ++field) {
                const pugi::xml_attribute attribute = row.attribute(names[size_t(field)].constData());
                if (!attribute)
                    cells.emplace_back();
                else if (isNumber(fields[field].type))
                    cells.emplace_back(attribute.as_int());
                else
                    cells.emplace_back(codePage.decode(attribute.value(), qsizetype(std::strlen(attribute.value()))));
            }
        }
        struct SortKey
        {
            int group;
            QString owner;
            QString keyId;
            size_t row;
        };
        const size_t width = size_t(fields.size());
        constexpr size_t KeyID = 2, Group = 3, Owner = 4;
        std::vector<SortKey> order;
        order.reserve(cells.size() / width);
        for (size_t row = 0; row < cells.size(); row += width)
            order.push_back(
                {cells[row + Group].toInt(), cells[row + Owner].toString(), cells[row + KeyID].toString(), row});
        std::stable_sort(order.begin(), order.end(), [](const SortKey &a, const SortKey &b) {
            if (a.group != b.group)
                return a.group < b.group;
            const int owner = QString::compare(a.owner, b.owner);
            return owner != 0 ? owner < 0 : a.keyId < b.keyId;
        });
        benchmark::DoNotOptimize(order.data());
    }
}

void BM_StoreSave(benchmark::State &state)
{
    pelu::ConfigStore store;
    store.LoadStore();
    for (auto _ : state)
        store.SaveStore();
}

void BM_PugixmlSave(benchmark::State &state)
{
    const QByteArray bytes = storeBytes();
    pugi::xml_document document;
    document.load_buffer(bytes.constData(), size_t(bytes.size()));
    for (auto _ : state) {
        if (!pelu::bench::savePugixmlSynced(document, "data/PugixmlCopy.xml"))
            state.SkipWithError("pugixml could not save");
    }
}

// The main window's change of configuration: the key filter for another configuration.
void BM_KeyFilterChange(benchmark::State &state)
{
    pelu::ConfigStore store;
    store.LoadStore();
    pelu::Table &keys = store.cdsConfigKeys();
    keys.setFiltered(true);
    int number = 0;
    for (auto _ : state) {
        keys.setFilter(QStringLiteral("DeviceConfigID = ") +
                       pelu::quotedFilterValue(configurationName(number++ % Configurations)));
        benchmark::DoNotOptimize(keys.recordCount());
    }
}

void addKey(pelu::Table &keys, int configuration, QRandomGenerator &random)
{
    keys.append();
    keys.setValue(u"DeviceConfigID", configurationName(configuration));
    keys.setValue(u"KeyID", keyId(random));
    keys.setValue(u"Group", int(random.bounded(100)));
    keys.setValue(u"Owner", QStringLiteral("Novi Vlasnik"));
    keys.post();
}

// A key added to the current configuration of the whole store, until its journal entry is in the
// file (where a kill no longer loses it); with the argument 1, until it is synced to the disk.
void BM_JournalAppend(benchmark::State &state)
{
    const bool untilSynced = state.range(0) == 1;
    pelu::ConfigStore store;
    store.LoadStore();
    pelu::RecoveryJournal journal(store);
    journal.startRecording();
    pelu::Table &keys = store.cdsConfigKeys();
    keys.setFilter(pelu::ConfigStore::configurationFilter(configurationName(7)));
    keys.setFiltered(true);
    QRandomGenerator random(7);
    for (auto _ : state) {
        addKey(keys, 7, random);
        if (untilSynced) {
            journal.waitUntilSynced();
        } else {
            journal.waitUntilWritten();
            // The sync of this entry is not the next one's wait.
            state.PauseTiming();
            journal.waitUntilSynced();
            state.ResumeTiming();
        }
    }
    journal.waitUntilSynced();
    if (journal.syncedEntries() != int(state.iterations()))
        state.SkipWithError("not every change was synced");
    journal.discard();
}

// 102,400 key rows added in one step, as an import adds them, recorded and handed to the journal's
// writer (argument 1), and with no journal (0): the difference is what recording costs the
// user-interface thread.
void BM_JournalRowsAdded(benchmark::State &state)
{
    const bool recording = state.range(0) == 1;
    QRandomGenerator random(102400);
    std::vector<QVariant> cells;
    for (int key = 0; key < Configurations * KeysPerConfiguration; ++key)
        cells.insert(cells.end(), {QStringLiteral("Uvezena"), keyId(random), int(random.bounded(100)),
                                   QStringLiteral("Vlasnik %1").arg(key)});
    for (auto _ : state) {
        state.PauseTiming();
        auto store = std::make_unique<pelu::ConfigStore>();
        store->LoadStore();
        auto journal = std::make_unique<pelu::RecoveryJournal>(*store);
        if (recording)
            journal->startRecording();
        std::vector<QVariant> added = cells;
        state.ResumeTiming();
        store->cdsConfigKeys().insertRows(std::move(added));
        journal->commitEntry();
        state.PauseTiming();
        journal->waitUntilSynced();
        if (journal->syncedEntries() != (recording ? 1 : 0))
            state.SkipWithError("the rows were not recorded as one entry");
        journal->discard();
        journal.reset();
        store.reset();
        state.ResumeTiming();
    }
}

constexpr int JournalledChanges = 10000;

// A journal of changes of every kind of the key rows and the settings, as a long session leaves it.
QByteArray journalOfChanges()
{
    pelu::ConfigStore store;
    store.LoadStore();
    pelu::RecoveryJournal journal(store);
    journal.startRecording();
    pelu::Table &settings = store.cdsConfigSettings();
    pelu::Table &keys = store.cdsConfigKeys();
    QRandomGenerator random(10000);
    for (int change = 0; change < JournalledChanges; ++change) {
        settings.moveTo(int(random.bounded(settings.recordCount())));
        keys.setFilter(pelu::ConfigStore::configurationFilter(settings.value(u"DeviceConfigID").toString()));
        keys.setFiltered(true);
        keys.moveTo(int(random.bounded(keys.recordCount())));
        switch (change % 4) {
        case 0:
            addKey(keys, int(random.bounded(Configurations)), random);
            break;
        case 1:
            keys.edit();
            keys.setValue(u"Owner", QStringLiteral("Promena %1").arg(change));
            keys.post();
            break;
        case 2:
            keys.remove();
            break;
        case 3:
            settings.edit();
            settings.setValue(u"Memo", QStringLiteral("Opis %1").arg(change));
            settings.post();
            break;
        }
        journal.commitEntry();
    }
    journal.waitUntilWritten();
    QFile file(journal.filePath());
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// The start's part after the load: the journal's bytes found beside the store as loaded and their
// changes made again; madeAgain says whether they all were.
using ReplayCheck = std::function<bool(const pelu::RecoveryJournal::Found &, const pelu::RecoveryJournal::Replay &,
                                       pelu::ConfigStore &)>;
void timeReplay(benchmark::State &state, const QByteArray &bytes, const ReplayCheck &madeAgain)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto store = std::make_unique<pelu::ConfigStore>();
        store->LoadStore();
        auto journal = std::make_unique<pelu::RecoveryJournal>(*store);
        QFile file(journal->filePath());
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        file.close();
        state.ResumeTiming();
        const pelu::RecoveryJournal::Found found = journal->inspect();
        const pelu::RecoveryJournal::Replay replay = journal->replay(pelu::JournalRowRules(*store));
        state.PauseTiming();
        if (!madeAgain(found, replay, *store))
            state.SkipWithError("not every change was made again");
        journal->discard();
        journal.reset();
        store.reset();
        state.ResumeTiming();
    }
}

// Ten thousand changes of every kind made again on the whole store.
void BM_JournalReplay(benchmark::State &state)
{
    timeReplay(state, journalOfChanges(), [](const auto &found, const auto &replay, pelu::ConfigStore &) {
        return found.changes == JournalledChanges && replay.applied == JournalledChanges;
    });
}

// A killed run had deleted a configuration of 1,000,000 keys beside ten of 512: the journal that
// the delete left, made again on the store as loaded.
void BM_JournalReplayBulk(benchmark::State &state)
{
    const QString benchFolder = QDir::currentPath();
    QTemporaryDir folder;
    QDir::setCurrent(folder.path());
    std::vector<int> keyCounts(11, KeysPerConfiguration);
    keyCounts.front() = 1000000;
    writeStore(keyCounts);
    QByteArray bytes;
    {
        pelu::ConfigStore store;
        store.LoadStore();
        pelu::RecoveryJournal journal(store);
        journal.startRecording();
        store.cdsConfigSettings().first();
        store.cdsConfigKeys().setFilter(pelu::ConfigStore::configurationFilter(configurationName(0)));
        store.cdsConfigKeys().setFiltered(true);
        pelu::DeleteCurrentConfiguration(store);
        journal.waitUntilWritten();
        QFile file(journal.filePath());
        file.open(QIODevice::ReadOnly);
        bytes = file.readAll();
    }
    timeReplay(state, bytes, [](const auto &found, const auto &replay, pelu::ConfigStore &store) {
        return found.changes == 1 && replay.applied == 1 &&
               store.cdsConfigKeys().recordCount() == 10 * KeysPerConfiguration;
    });
    QDir::setCurrent(benchFolder);
}

long statusKilobytes(const char *field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0)
            return std::stol(line.substr(prefix.size()));
    }
    return -1;
}

// Run in a fresh process of this program, so that no memory freed earlier hides the load's peak:
// prints the growth of the resident set from before the load to its highest point, in kilobytes.
int measureLoadInThisProcess()
{
    const long before = statusKilobytes("VmRSS");
    pelu::ConfigStore store;
    store.LoadStore();
    std::printf("%ld\n", statusKilobytes("VmHWM") - before);
    return 0;
}

void reportLoadMemory()
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(MeasureLoadArgument)});
    child.waitForFinished(-1);
    const double peakMegabytes = child.readAllStandardOutput().trimmed().toDouble() / 1024;
    const double fileMegabytes = double(QFileInfo(QStringLiteral("data/Database.xml")).size()) / (1024 * 1024);
    constexpr double TargetRatio = 1.5;
    pelu::bench::BenchLine("store_load_peak_memory")
        .field("peak_mb", peakMegabytes)
        .field("file_mb", fileMegabytes)
        .field("ratio", peakMegabytes / fileMegabytes)
        .field("target_ratio", TargetRatio)
        .met(peakMegabytes / fileMegabytes <= TargetRatio)
        .print();
}

} // namespace

BENCHMARK(BM_StoreLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreFilesHash)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PugixmlParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PugixmlParseAndDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PugixmlSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyFilterChange)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JournalAppend)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JournalRowsAdded)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_JournalReplay)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_JournalReplayBulk)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (argc == 2 && std::strcmp(argv[1], MeasureLoadArgument) == 0)
        return measureLoadInThisProcess();
    QTemporaryDir folder;
    QDir::setCurrent(folder.path());
    writeStore(std::vector<int>(Configurations, KeysPerConfiguration));
    reportLoadMemory();
    return pelu::bench::runAndReport(argc, argv,
                                     {{"store_load", "BM_StoreLoad", "BM_PugixmlParse"},
                                      {"store_load_vs_decoding_peer", "BM_StoreLoad", "BM_PugixmlParseAndDecode"},
                                      {"store_save", "BM_StoreSave", "BM_PugixmlSave"},
                                      {"key_filter_change", "BM_KeyFilterChange", "", 16.0},
                                      {"journal_append", "BM_JournalAppend/0", "", 16.0},
                                      {"journal_append_synced", "BM_JournalAppend/1", "", 1000.0},
                                      {"journal_rows_added", "BM_JournalRowsAdded/1", "BM_JournalRowsAdded/0"},
                                      {"journal_replay", "BM_JournalReplay", "", 1000.0},
                                      {"journal_replay_bulk", "BM_JournalReplayBulk", "", 1000.0},
                                      // The hash's share of the load it is part of.
                                      {"store_load_hash_share", "BM_StoreFilesHash", "BM_StoreLoad", 0, 0.05}});
}
