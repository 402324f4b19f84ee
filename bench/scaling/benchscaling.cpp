// How the work over a whole store grows with it: load, save, the start of the program until its
// window is mapped, the delete of the largest configuration, the register's refresh from every key
// row and the import of a file of that configuration, each with 1,000, 10,000, 100,000 and 1,000,000
// keys in one configuration (beside three of 100 keys). Printed: each step's growth exponent from
// 100,000 to 1,000,000 keys against a target of 1.1, the delete of 1,000,000 keys against one second
// and the start with them against 1.5 s.
#include "answeringdialogs.h"
#include "benchreport.h"
#include "coldstart.h"
#include "configcommands.h"
#include "configimport.h"
#include "configstore.h"
#include "datapacket.h"
#include "dialogs.h"
#include "keylistcommands.h"
#include "keysregister.h"
#include "pugixmlpeer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

constexpr int Scales[] = {1000, 10000, 100000, 1000000};
// The most a step's time may grow with the rows: a little above linear, for the caches.
constexpr double TargetExponent = 1.1;
constexpr int SmallConfigurations = 3;
constexpr int SmallConfigurationKeys = 100;
const QString Largest = QStringLiteral("Velika");
constexpr int ShuffledKeys = 1000000;
constexpr quint32 ShuffledSeed = 1000000;
const QString ImportFile = QStringLiteral("uvoz.puc");

pelu::bench::AnsweringDialogs &answers()
{
    static pelu::bench::AnsweringDialogs dialogs;
    return dialogs;
}

const pelu::bench::PrivateDisplay *display = nullptr;
QString root;

QString scaleFolder(int keys)
{
    return root + QStringLiteral("/keys-%1").arg(keys);
}

QString shuffledFolder()
{
    return root + QStringLiteral("/shuffled");
}

QString smallStoreFolder()
{
    return root + QStringLiteral("/small");
}

pelu::ConfigurationRecord configuration(const QString &name, int maxKeys)
{
    return {.DeviceConfigID = name,
            .Memo = QStringLiteral("Objekat\r\nUlaz \"B\""),
            .DeviceModel = QStringLiteral("PELU-20USB"),
            .MaxKeys = maxKeys,
            .Mode = 1,
            .OnTime = 50,
            .MinOffTime = 20};
}

std::vector<pelu::KeyRecord> keys(const QString &name, int count, QRandomGenerator &random)
{
    static const QStringList first = QString::fromUtf8("Đorđe Šćepan Čedomir Žarko Ljiljana Ana Petar Milica Jelena "
                                                       "Marko Nikola Zoran Ivana Luka Sanja Vuk Olga Dragan")
                                         .split(u' ');
    static const QStringList last = QString::fromUtf8("Šćepanović Đurić Čolić Žižić O'Brien Petrović Kovač Ilić "
                                                      "Savić Lazić Kostić Simić Vasić Marković Pavlović")
                                        .split(u' ');
    std::vector<pelu::KeyRecord> rows;
    rows.reserve(size_t(count));
    for (int k = 0; k < count; ++k)
        rows.push_back({.DeviceConfigID = name,
                        .KeyID = QStringLiteral("%1-%2-01")
                                     .arg(random.bounded(256), 2, 16, QLatin1Char('0'))
                                     .arg(random.generate64() & 0xFFFFFFFFFFFFull, 12, 16, QLatin1Char('0'))
                                     .toUpper(),
                        .Group = int(random.bounded(100)),
                        .Owner = first.at(random.bounded(first.size())) + u' ' + last.at(random.bounded(last.size()))});
    return rows;
}

QString smallName(int number)
{
    return QStringLiteral("Mala %1").arg(number);
}

// A store in the folder: the small configurations and, with largestKeys, the largest one.
void writeStore(const QString &folder, int largestKeys, QRandomGenerator &random)
{
    QDir().mkpath(folder);
    QDir::setCurrent(folder);
    pelu::ConfigStore store;
    store.LoadStore();
    for (int number = 1; number <= SmallConfigurations; ++number) {
        store.settingsRows().append(configuration(smallName(number), SmallConfigurationKeys));
        store.keyRows().append(keys(smallName(number), SmallConfigurationKeys, random));
    }
    if (largestKeys > 0) {
        store.settingsRows().append(configuration(Largest, 65535));
        store.keyRows().append(keys(Largest, largestKeys, random));
    }
    store.SaveStore();
}

// The file to import beside the store: the largest configuration with its keys.
void writeImportFile(const QString &folder, int largestKeys, QRandomGenerator &random)
{
    pelu::ConfigStore rows;
    pelu::Table &file = rows.cdsConfigs();
    file.createDataSet();
    rows.stagedSettingsRows().append(configuration(Largest, 65535));
    rows.stagedKeyRows().append(keys(Largest, largestKeys, random));
    pelu::savePacketFile(file, folder + u'/' + ImportFile);
}

void loadIn(pelu::ConfigStore &store, const QString &folder)
{
    QDir::setCurrent(folder);
    store.LoadStore();
}

// The largest configuration current and its keys shown, as the main window shows a configuration.
void showLargest(pelu::ConfigStore &store)
{
    pelu::Table &settings = store.cdsConfigSettings();
    for (int row = 0; row < settings.recordCount(); ++row) {
        if (store.settingsRows().at(row).DeviceConfigID == Largest)
            settings.moveTo(row);
    }
    store.cdsConfigKeys().setFilter(pelu::ConfigStore::configurationFilter(Largest));
    store.cdsConfigKeys().setFiltered(true);
}

void BM_Load(benchmark::State &state)
{
    for (auto _ : state) {
        auto store = std::make_unique<pelu::ConfigStore>();
        loadIn(*store, scaleFolder(int(state.range(0))));
        benchmark::DoNotOptimize(store->cdsConfigKeys().recordCount());
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
}

void BM_Save(benchmark::State &state)
{
    pelu::ConfigStore store;
    loadIn(store, scaleFolder(int(state.range(0))));
    for (auto _ : state)
        store.SaveStore();
}

// pugixml's save of the same rows, synced as the store's save is.
void BM_PugixmlSave(benchmark::State &state, const QString &folder)
{
    const QByteArray path = QFile::encodeName(folder + QStringLiteral("/data/Database.xml"));
    pugi::xml_document document;
    document.load_file(path.constData());
    const QByteArray copy = QFile::encodeName(folder + QStringLiteral("/pugixml.xml"));
    for (auto _ : state) {
        if (!pelu::bench::savePugixmlSynced(document, copy.constData()))
            state.SkipWithError("pugixml could not save");
    }
}

// A store of the largest configuration whose rows are stored in the order they were added, not in
// the key order the save writes them in: as an import or a session leaves them.
void fillShuffled(pelu::ConfigStore &store)
{
    QRandomGenerator random(ShuffledSeed);
    store.settingsRows().append(configuration(Largest, 65535));
    store.keyRows().append(keys(Largest, ShuffledKeys, random));
    store.cdsConfigSettings().mergeChangeLog();
    store.cdsConfigKeys().mergeChangeLog();
}

void BM_SaveShuffled(benchmark::State &state)
{
    pelu::ConfigStore store;
    loadIn(store, shuffledFolder());
    fillShuffled(store);
    for (auto _ : state)
        store.SaveStore();
}

void BM_Start(benchmark::State &state)
{
    for (auto _ : state) {
        const std::optional<double> ms = pelu::bench::millisecondsToMappedWindow(
            QStringLiteral(PELU_ADMIN_PROGRAM), scaleFolder(int(state.range(0))), *display);
        if (!ms) {
            state.SkipWithError("the program mapped no window");
            break;
        }
        state.SetIterationTime(*ms / 1000);
    }
}

void BM_DeleteLargest(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto store = std::make_unique<pelu::ConfigStore>();
        loadIn(*store, scaleFolder(int(state.range(0))));
        showLargest(*store);
        if (store->cdsConfigKeys().recordCount() != state.range(0))
            state.SkipWithError("the largest configuration is not shown");
        state.ResumeTiming();
        pelu::DeleteCurrentConfiguration(*store);
        state.PauseTiming();
        if (store->cdsConfigSettings().recordCount() != SmallConfigurations)
            state.SkipWithError("the configuration is still there");
        store.reset();
        state.ResumeTiming();
    }
}

// One key of the largest configuration deleted, untimed, then taken back by the key list's undo.
void BM_UndoKey(benchmark::State &state)
{
    pelu::ConfigStore store;
    loadIn(store, scaleFolder(int(state.range(0))));
    showLargest(store);
    pelu::KeyClipboard clipboard;
    pelu::KeyUndoList undoList;
    pelu::KeyListCommands commands(store, clipboard, undoList);
    pelu::Table &keys = store.cdsConfigKeys();
    for (auto _ : state) {
        state.PauseTiming();
        keys.moveTo(int(state.iterations()) * 7919 % keys.recordCount());
        commands.deleteCurrentKey();
        state.ResumeTiming();
        commands.undo();
    }
    if (keys.recordCount() != state.range(0) || !undoList.isEmpty())
        state.SkipWithError("the key did not come back");
}

void BM_RefreshRegister(benchmark::State &state)
{
    pelu::ConfigStore store;
    loadIn(store, scaleFolder(int(state.range(0))));
    showLargest(store);
    const int expected = int(state.range(0)) + SmallConfigurations * SmallConfigurationKeys;
    for (auto _ : state) {
        state.PauseTiming();
        store.cdsKeysDatabase().emptyDataSet();
        pelu::KeysRegister keysRegister(store.registerRows());
        state.ResumeTiming();
        if (keysRegister.refreshFrom(store.keyRows(), QDateTime::currentDateTime()).value_or(-1) != expected)
            state.SkipWithError("the refresh did not add every pair");
    }
}

void BM_Import(benchmark::State &state)
{
    const QString importFile = scaleFolder(int(state.range(0))) + u'/' + ImportFile;
    for (auto _ : state) {
        state.PauseTiming();
        auto store = std::make_unique<pelu::ConfigStore>();
        loadIn(*store, smallStoreFolder());
        state.ResumeTiming();
        pelu::ConfigurationImport(*store, importFile).apply([](const QString &) {});
        state.PauseTiming();
        if (store->cdsConfigSettings().recordCount() != SmallConfigurations + 1)
            state.SkipWithError("the configuration was not imported");
        store.reset();
        state.ResumeTiming();
    }
}

struct Step
{
    const char *name;
    const char *benchmark;
};
const Step Steps[] = {{"load", "BM_Load"},
                      {"save", "BM_Save"},
                      {"start", "BM_Start"},
                      {"configs_delete_largest", "BM_DeleteLargest"},
                      {"keys_register_refresh", "BM_RefreshRegister"},
                      {"configs_import", "BM_Import"}};

void printGrowth(const pelu::bench::Timings &timings)
{
    for (const Step &step : Steps) {
        pelu::bench::Growth growth;
        for (int keys : Scales) {
            const auto found = timings.find(std::string(step.benchmark) + "/" + std::to_string(keys));
            growth.emplace_back(keys, found == timings.end() ? 0.0 : found->second);
        }
        pelu::bench::printScaling(step.name, growth, TargetExponent);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    pelu::installDialogs(&answers());
    QTemporaryDir folder;
    root = folder.path();
    QRandomGenerator random(20240131);
    writeStore(smallStoreFolder(), 0, random);
    for (int keys : Scales) {
        writeStore(scaleFolder(keys), keys, random);
        writeImportFile(scaleFolder(keys), keys, random);
    }
    {
        QDir().mkpath(shuffledFolder());
        pelu::ConfigStore shuffled;
        loadIn(shuffled, shuffledFolder());
        fillShuffled(shuffled);
        shuffled.SaveStore();
    }
    const pelu::bench::PrivateDisplay privateDisplay;
    display = &privateDisplay;
    for (const auto &[name, function] : std::initializer_list<std::pair<const char *, void (*)(benchmark::State &)>>{
             {"BM_Load", BM_Load},
             {"BM_Save", BM_Save},
             {"BM_DeleteLargest", BM_DeleteLargest},
             {"BM_RefreshRegister", BM_RefreshRegister},
             {"BM_Import", BM_Import}}) {
        // Each run of the steps that start from a fresh store loads it first, untimed: a few runs.
        for (int keys : Scales)
            benchmark::RegisterBenchmark(name, function)
                ->Arg(keys)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(keys >= 1000000 ? 2 : 5);
    }
    benchmark::RegisterBenchmark("BM_UndoKey", BM_UndoKey)->Arg(1000000)->Unit(benchmark::kMillisecond);
    for (int keys : Scales)
        benchmark::RegisterBenchmark("BM_PugixmlSave", BM_PugixmlSave, scaleFolder(keys))
            ->Arg(keys)
            ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_SaveShuffled", BM_SaveShuffled)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_PugixmlSaveShuffled", BM_PugixmlSave, shuffledFolder())
        ->Unit(benchmark::kMillisecond);
    for (int keys : Scales)
        benchmark::RegisterBenchmark("BM_Start", BM_Start)->Arg(keys)->Unit(benchmark::kMillisecond)->UseManualTime();
    return pelu::bench::runAndReport(argc, argv,
                                     {{"store_save_1m", "BM_Save/1000000", "BM_PugixmlSave/1000000", 0, 1.2},
                                      {"store_save_1m_shuffled", "BM_SaveShuffled", "BM_PugixmlSaveShuffled", 0, 1.2},
                                      {"keys_undo_1m", "BM_UndoKey/1000000", "", 16.0},
                                      {"configs_delete_1m", "BM_DeleteLargest/1000000", "", 1000.0},
                                      {"app_start_to_main_window_1m", "BM_Start/1000000", "", 1500.0}},
                                     printGrowth);
}
