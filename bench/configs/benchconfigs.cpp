// Configuration files: the import of a file with 200 configurations of 512 keys each into a store
// of 200 others of 512 keys against one second, and the export of a 512-key configuration against
// 50 ms.
#include "answeringdialogs.h"
#include "benchreport.h"
#include "configexport.h"
#include "configimport.h"
#include "configstore.h"
#include "datapacket.h"
#include "dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// Times the import of a large configuration file into a full store and the export of one
// configuration. All paths are relative, so the current folder is the state shared by the steps:
// main makes a temporary folder current, writes the import file and the store there, and then runs
// the benchmarks. The import loads that store anew in each iteration, while the export moves to a
// folder of its own and returns at the end.
constexpr int Configurations = 200;
constexpr int KeysPerConfiguration = 512;
const QString ImportFile = QStringLiteral("uvoz.puc");
const QString ExportFile = QStringLiteral("izvoz.puc");

QString configurationName(int number)
{
    return QStringLiteral("Konfiguracija %1").arg(number, 3, 10, QLatin1Char('0'));
}

// The static object is built at the first call and lives until the program exits, so the pointer
// given to installDialogs outlasts every benchmark.
pelu::bench::AnsweringDialogs &answers()
{
    static pelu::bench::AnsweringDialogs dialogs;
    return dialogs;
}

// The number becomes twelve hexadecimal digits, so different numbers give different keys: 513
// gives F6-000000000201-01 in group 13.
pelu::KeyRecord key(const QString &name, int number)
{
    return {.DeviceConfigID = name,
            .KeyID = QStringLiteral("F6-%1-01").arg(number, 12, 16, QLatin1Char('0')).toUpper(),
            .Group = number % 100,
            .Owner = QString::fromUtf8("Đorđe Šćepanović %1").arg(number)};
}

pelu::ConfigurationRecord configuration(const QString &name)
{
    return {.DeviceConfigID = name,
            .Memo = QStringLiteral("Objekat\r\nUlaz \"B\""),
            .DeviceModel = QStringLiteral("PELU-20USB"),
            .MaxKeys = KeysPerConfiguration,
            .Mode = 1,
            .OnTime = 50,
            .MinOffTime = 20};
}

// A file as exports of many configurations put together would hold: each settings row, then its keys.
void writeImportFile()
{
    // This store is never loaded or saved; only its staged tables are used, to build the file.
    pelu::ConfigStore rows;
    pelu::Table &file = rows.cdsConfigs();
    file.createDataSet();
    for (int number = 0; number < Configurations; ++number) {
        const QString name = configurationName(number);
        rows.stagedSettingsRows().append(configuration(name));
        std::vector<pelu::KeyRecord> keys;
        // Serials run on from one configuration to the next: configuration 1 starts at 512, and
        // the last key of the file has 102,399.
        for (int k = 0; k < KeysPerConfiguration; ++k)
            keys.push_back(key(name, number * KeysPerConfiguration + k));
        rows.stagedKeyRows().append(keys);
    }
    pelu::savePacketFile(file, ImportFile);
}

// The store the import goes into: 200 other configurations of 512 keys each, in data/.
void writeStore()
{
    pelu::ConfigStore store;
    store.LoadStore();
    for (int number = 0; number < Configurations; ++number) {
        const QString name = QStringLiteral("Postojeca %1").arg(number, 3, 10, QLatin1Char('0'));
        store.settingsRows().append(configuration(name));
        std::vector<pelu::KeyRecord> keys;
        // Starting at 200 * 512 = 102,400, just past the file's last serial, keeps the store's
        // keys apart from the imported ones.
        for (int k = 0; k < KeysPerConfiguration; ++k)
            keys.push_back(key(name, (Configurations + number) * KeysPerConfiguration + k));
        store.keyRows().append(keys);
    }
    store.SaveStore();
}

void BM_ImportTwoHundredConfigurations(benchmark::State &state)
{
    for (auto _ : state) {
        // The load is not timed, and a fresh store each time means that the imported
        // configurations are not in it yet.
        state.PauseTiming();
        auto store = std::make_unique<pelu::ConfigStore>();
        store->LoadStore();
        state.ResumeTiming();
        pelu::ConfigurationImport(*store, ImportFile).apply([](const QString &) {});
        state.PauseTiming();
        // 102,400 keys from the store and as many from the file make 204,800.
        if (store->cdsConfigKeys().recordCount() != 2 * Configurations * KeysPerConfiguration)
            state.SkipWithError("not every key was imported");
        // The store is destroyed here, while the timer is stopped; left to the end of the scope,
        // that would be timed.
        store.reset();
        state.ResumeTiming();
    }
}

void BM_ExportOneConfiguration(benchmark::State &state)
{
    const QString benchFolder = QDir::currentPath();
    // The empty folder has no data/ to load, so the store holds just the one configuration added
    // below.
    QTemporaryDir emptyFolder;
    QDir::setCurrent(emptyFolder.path());
    pelu::ConfigStore store;
    store.LoadStore();
    store.settingsRows().append(configuration(QStringLiteral("Ulaz")));
    std::vector<pelu::KeyRecord> keys;
    for (int k = 0; k < KeysPerConfiguration; ++k)
        keys.push_back(key(QStringLiteral("Ulaz"), k));
    store.keyRows().append(keys);
    store.cdsConfigKeys().setFilter(pelu::ConfigStore::configurationFilter(QStringLiteral("Ulaz")));
    store.cdsConfigKeys().setFiltered(true);
    for (auto _ : state)
        pelu::ExportCurrentConfiguration(store, ExportFile);
    // A lower bound of 51,200 bytes, 100 for each key, checked once on the file of the last
    // iteration.
    if (QFile(ExportFile).size() < KeysPerConfiguration * 100)
        state.SkipWithError("the file does not hold the keys");
    // The import file and its store are found through the current folder, so a later benchmark
    // needs it back.
    QDir::setCurrent(benchFolder);
}

} // namespace

BENCHMARK(BM_ImportTwoHundredConfigurations)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportOneConfiguration)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    pelu::installDialogs(&answers());
    QTemporaryDir folder;
    QDir::setCurrent(folder.path());
    writeImportFile();
    writeStore();
    return pelu::bench::runAndReport(
        argc, argv,
        {{"configs_import_200x512_into_102400", "BM_ImportTwoHundredConfigurations", "", 1000.0},
         {"configs_export_512", "BM_ExportOneConfiguration", "", 50.0}});
}
