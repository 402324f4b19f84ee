// The main window with the store of 200 configurations of 512 keys each: changing the current
// configuration until the key grid has painted its new rows, against one frame at 60 Hz, and the same
// with every configuration written into a device (the list marks those changed since), against 30 ms;
// the start
// of the program as a new process until its window is mapped on an X server, against 400 ms, the
// main window made again in a running process beside it, and the memory the program holds at its
// mapped window beyond what it holds over an empty store, against the store file's size.
#include "benchreport.h"
#include "coldstart.h"
#include "configstore.h"
#include "configurationsource.h"
#include "dialogs.h"
#include "emulateddriver.h"
#include "mainform.h"
#include "paintcounter.h"
#include "printeddialogs.h"
#include "snapshotfile.h"
#include "writehistory.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTableView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>

namespace {

constexpr int Configurations = 200;
constexpr int KeysPerConfiguration = 512;

QString configurationName(int number)
{
    return QStringLiteral("Konfiguracija %1").arg(number, 3, 10, QLatin1Char('0'));
}

// Builds the store in the working tables and saves it to data/ of the current folder.
void writeStore()
{
    QRandomGenerator random(20240131);
    const QStringList owners =
        QString::fromUtf8("Đorđe Šćepanović|Čedomir Žižić|Ljiljana O'Brien|Ana Petrović").split(u'|');
    pelu::ConfigStore store;
    store.LoadStore();
    pelu::Table &settings = store.cdsConfigSettings();
    pelu::Table &keys = store.cdsConfigKeys();
    for (int number = 0; number < Configurations; ++number) {
        settings.append();
        settings.setValue(u"DeviceConfigID", configurationName(number));
        settings.setValue(u"Memo", QStringLiteral("Objekat %1\r\nUlaz \"B\"").arg(number));
        settings.setValue(u"DeviceModel", QStringLiteral("PELU-20USB"));
        settings.setValue(u"MaxKeys", KeysPerConfiguration);
        settings.setValue(u"Mode", number % 3);
        settings.setValue(u"OnTime", 50 + number);
        settings.setValue(u"MinOffTime", 20);
        settings.post();
        for (int key = 0; key < KeysPerConfiguration; ++key) {
            keys.append();
            keys.setValue(u"DeviceConfigID", configurationName(number));
            keys.setValue(u"KeyID", QStringLiteral("%1-%2-01")
                                        .arg(random.bounded(256), 2, 16, QLatin1Char('0'))
                                        .arg(random.generate64() & 0xFFFFFFFFFFFFull, 12, 16, QLatin1Char('0'))
                                        .toUpper());
            keys.setValue(u"Group", int(random.bounded(100)));
            keys.setValue(u"Owner", owners.at(random.bounded(owners.size())));
            keys.post();
        }
    }
    store.SaveStore();
}

// The store of the current folder with a verified write of each configuration in the history, then a
// key of every other configuration given another owner, so that half the list is marked.
void writeEveryConfiguration()
{
    pelu::ConfigStore store;
    store.LoadStore();
    QSet<QString> names;
    for (int number = 0; number < Configurations; ++number)
        names.insert(configurationName(number));
    const QHash<QString, pelu::ConfigurationToWrite> configurations = pelu::ConfigurationsToWrite(store, names);
    const QString history = pelu::WriteHistoryPath(pelu::DevicesFolder(store.exchangeFolder()));
    const QDateTime at = QDateTime::currentDateTime().addDays(-1);
    for (int number = 0; number < Configurations; ++number) {
        const pelu::WriteDigests digests =
            pelu::DigestsOfWrite(configurations.value(configurationName(number)), {.settings = true, .keys = true});
        const pelu::WriteHistoryEntry entry{at.addSecs(number),
                                            QStringLiteral("Uredjaj %1").arg(number),
                                            QStringLiteral("PELU-20USB"),
                                            QStringLiteral("1.5"),
                                            configurationName(number),
                                            QStringLiteral("podesavanja i kljucevi"),
                                            {},
                                            {pelu::WriteResult::Verified},
                                            digests.settings,
                                            digests.keys};
        if (!pelu::AppendWriteHistory(history, entry).isEmpty())
            std::abort();
    }
    pelu::Table &keys = store.cdsConfigKeys();
    keys.setFiltered(true);
    for (int number = 0; number < Configurations; number += 2) {
        keys.setFilter(pelu::ConfigStore::configurationFilter(configurationName(number)));
        keys.first();
        keys.edit();
        keys.setValue(u"Owner", QStringLiteral("Novi vlasnik"));
        keys.post();
    }
    store.SaveStore();
}

void showAndPaint(pelu::TmainForm &form)
{
    form.setWindowState(Qt::WindowNoState);
    form.resize(1280, 800);
    form.show();
    QApplication::processEvents();
}

// The change as the user makes it: the current configuration moves, then the events run until the
// key grid has painted. The store is the current folder's.
void changeConfigurations(benchmark::State &state, const std::function<void(const pelu::TmainForm &)> &checkAfter = {})
{
    pelu::emulator::EmulatedDriver driver;
    pelu::DeviceLink link(driver);
    pelu::TmainForm form(link);
    showAndPaint(form);
    pelu::Table &settings = form.store().cdsConfigSettings();
    auto *keyGrid = form.findChild<QTableView *>(QStringLiteral("dbgrdKeys"));
    pelu::bench::PaintCounter painted(keyGrid->viewport());
    int number = 0;
    for (auto _ : state) {
        const int before = painted.paints;
        settings.moveTo(++number % Configurations);
        if (!painted.waitForPaintAfter(before))
            state.SkipWithError("the key grid did not paint");
    }
    if (form.store().cdsConfigKeys().recordCount() != KeysPerConfiguration)
        state.SkipWithError("the key list does not show one configuration");
    if (checkAfter)
        checkAfter(form);
}

void BM_ChangeConfiguration(benchmark::State &state)
{
    changeConfigurations(state);
}

QString writtenStoreFolder;

// The number of configurations the list marks as changed since their last write.
int markedConfigurations(const pelu::TmainForm &form)
{
    const QAbstractItemModel *list = form.findChild<QTableView *>(QStringLiteral("dbgrdConfSettings"))->model();
    int marked = 0;
    for (int row = 0; row < list->rowCount(); ++row)
        marked += list->index(row, 0).data(Qt::ToolTipRole).toString().isEmpty() ? 0 : 1;
    return marked;
}

void BM_ChangeWrittenConfiguration(benchmark::State &state)
{
    const QString before = QDir::currentPath();
    QDir::setCurrent(writtenStoreFolder);
    changeConfigurations(state, [&state](const pelu::TmainForm &form) {
        if (markedConfigurations(form) != Configurations / 2)
            state.SkipWithError("the list does not mark the configurations changed since their write");
    });
    QDir::setCurrent(before);
}

void BM_StartToMainWindowShown(benchmark::State &state)
{
    pelu::emulator::EmulatedDriver driver;
    pelu::DeviceLink link(driver);
    for (auto _ : state) {
        pelu::TmainForm form(link);
        showAndPaint(form);
        benchmark::DoNotOptimize(form.store().cdsConfigKeys().recordCount());
        state.PauseTiming();
        form.hide();
        state.ResumeTiming();
    }
}

const pelu::bench::PrivateDisplay *display = nullptr;
// The peak resident memory of the last start of each benchmark, in megabytes.
std::map<std::string, double> g_peakMegabytes;

void timeColdStart(benchmark::State &state, const QString &folder, const std::string &benchmark)
{
    for (auto _ : state) {
        const std::optional<pelu::bench::StartedWindow> started =
            pelu::bench::startUntilMappedWindow(QStringLiteral(PELU_ADMIN_PROGRAM), folder, *display);
        if (!started) {
            state.SkipWithError("the program mapped no window");
            break;
        }
        state.SetIterationTime(started->milliseconds / 1000);
        g_peakMegabytes[benchmark] = started->peakMegabytes;
    }
}

void BM_ColdStartToMappedWindow(benchmark::State &state)
{
    timeColdStart(state, QDir::currentPath(), "store");
}

// The same program over an empty store: what the program takes of its own.
void BM_ColdStartEmptyStore(benchmark::State &state)
{
    static QTemporaryDir emptyFolder;
    timeColdStart(state, emptyFolder.path(), "empty");
}

// The memory the store costs the program at its mapped window, beside the store file's size.
void printPeakMemory(const pelu::bench::Timings &)
{
    if (!g_peakMegabytes.count("store") || !g_peakMegabytes.count("empty"))
        return;
    constexpr double TargetRatio = 1.5;
    const double fileMegabytes = double(QFileInfo(QStringLiteral("data/Database.xml")).size()) / (1024 * 1024);
    const double growth = g_peakMegabytes["store"] - g_peakMegabytes["empty"];
    pelu::bench::BenchLine("app_peak_memory")
        .field("peak_mb", g_peakMegabytes["store"])
        .field("empty_program_mb", g_peakMegabytes["empty"])
        .field("growth_mb", growth)
        .field("file_mb", fileMegabytes)
        .field("ratio", growth / fileMegabytes)
        .field("target_ratio", TargetRatio)
        .met(growth / fileMegabytes <= TargetRatio)
        .print();
}

} // namespace

BENCHMARK(BM_ChangeConfiguration)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChangeWrittenConfiguration)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartToMainWindowShown)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColdStartToMappedWindow)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_ColdStartEmptyStore)->Unit(benchmark::kMillisecond)->UseManualTime();

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    pelu::bench::PrintedDialogs dialogs;
    pelu::installDialogs(&dialogs);
    QTemporaryDir folder;
    QDir::setCurrent(folder.path());
    writeStore();
    QTemporaryDir writtenFolder;
    writtenStoreFolder = writtenFolder.path();
    QDir::setCurrent(writtenStoreFolder);
    writeStore();
    writeEveryConfiguration();
    QDir::setCurrent(folder.path());
    const pelu::bench::PrivateDisplay privateDisplay;
    display = &privateDisplay;
    return pelu::bench::runAndReport(argc, argv,
                                     {{"app_change_configuration", "BM_ChangeConfiguration", "", 16.0},
                                      {"app_change_written_configuration", "BM_ChangeWrittenConfiguration", "", 30.0},
                                      {"app_start_to_main_window", "BM_ColdStartToMappedWindow", "", 400.0},
                                      {"app_start_to_main_window_warm", "BM_StartToMainWindowShown", "", 1000.0}},
                                     printPeakMemory);
}
