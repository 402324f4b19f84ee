// The main window over the stores of scalingstores.h: the delete of the largest configuration as the
// user makes it (the command, its question answered, the grids, the journal and the undo list, until
// the window has painted and answers again), and the start of the program as a new process until its
// window is mapped, with 1,000 to 1,000,000 keys, with each step's growth exponent; the delete of a
// million keys against 100 ms, and the start with a store of 2,000 configurations of 512 keys, a
// 512-key one shown, against 500 ms.
#include "answeringdialogs.h"
#include "benchreport.h"
#include "coldstart.h"
#include "dialogs.h"
#include "emulateddriver.h"
#include "mainform.h"
#include "paintcounter.h"
#include "scalingstores.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QTableView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

using namespace pelu::bench;

constexpr int ManyConfigurations = 2000;
constexpr int KeysPerConfiguration = 512;
// Points to a local of main, set before the benchmarks run; timeStart dereferences it without a
// check, so no start may be timed before main has set it.
const PrivateDisplay *g_display = nullptr;
QString g_root;

// Built on the first call and kept until the process ends, so the pointer main hands to
// installDialogs outlives every window made here.
AnsweringDialogs &answers()
{
    static AnsweringDialogs dialogs;
    return dialogs;
}

QString manyConfigurationsFolder()
{
    return g_root + QStringLiteral("/many");
}

// 2,000 configurations of 512 keys each.
void writeManyConfigurations()
{
    QDir().mkpath(manyConfigurationsFolder());
    // A fixed seed gives the same random sequence on every run, which keeps the measured starts
    // comparable.
    QRandomGenerator random(2000);
    pelu::ConfigStore store;
    loadIn(store, manyConfigurationsFolder());
    std::vector<pelu::ConfigurationRecord> configurations;
    std::vector<pelu::KeyRecord> rows;
    for (int number = 0; number < ManyConfigurations; ++number) {
        // Padding to four digits, as in 0007 and 1999, makes the names sort as text in the order
        // of their numbers.
        const QString name = QStringLiteral("Konfiguracija %1").arg(number, 4, 10, QLatin1Char('0'));
        configurations.push_back(configuration(name, KeysPerConfiguration));
        const std::vector<pelu::KeyRecord> added = keys(name, KeysPerConfiguration, random);
        rows.insert(rows.end(), added.begin(), added.end());
    }
    store.settingsRows().append(configurations);
    store.keyRows().append(rows);
    store.SaveStore();
}

// Each iteration starts a new process and reports the span measured by startUntilMappedWindow, so
// a benchmark that calls this must be registered with UseManualTime.
void timeStart(benchmark::State &state, const QString &folder)
{
    for (auto _ : state) {
        const std::optional<StartedWindow> started =
            startUntilMappedWindow(QStringLiteral(PELU_ADMIN_PROGRAM), folder, *g_display);
        // SkipWithError does not leave the loop by itself; without the break the empty result
        // would be dereferenced below.
        if (!started) {
            state.SkipWithError("the program mapped no window");
            break;
        }
        // SetIterationTime takes seconds: a start of 480 ms is passed as 0.48.
        state.SetIterationTime(started->milliseconds / 1000);
    }
}

void BM_Start(benchmark::State &state)
{
    timeStart(state, scaleFolder(int(state.range(0))));
}

void BM_StartManyConfigurations(benchmark::State &state)
{
    timeStart(state, manyConfigurationsFolder());
}

void BM_DeleteLargestInWindow(benchmark::State &state)
{
    const int keys = int(state.range(0));
    // Declared outside the loop so that the link, which every form is given, outlives each of
    // them.
    pelu::emulator::EmulatedDriver driver;
    pelu::DeviceLink link(driver);
    for (auto _ : state) {
        state.PauseTiming();
        // Nothing else tells the form which store to open, so the working folder must be set
        // before it is made.
        QDir::setCurrent(scaleFolder(keys));
        auto form = std::make_unique<pelu::TmainForm>(link);
        form->setWindowState(Qt::WindowNoState);
        form->resize(1280, 800);
        form->show();
        showConfiguration(form->store(), Largest);
        // Handles the pending show and paint events now, so that they are not taken for the
        // window's answer to the delete.
        QApplication::processEvents();
        if (form->store().cdsConfigKeys().recordCount() != keys)
            state.SkipWithError("the largest configuration is not shown");
        PaintCounter painted(form->findChild<QTableView *>(QStringLiteral("dbgrdKeys"))->viewport());
        // Read before the command is triggered; a paint made during the trigger would otherwise be
        // counted as an earlier one and the wait would miss it.
        const int before = painted.paints;
        state.ResumeTiming();
        form->action(QStringLiteral("actConfigDelete"))->trigger();
        const bool answered = painted.waitForPaintAfter(before);
        state.PauseTiming();
        if (!answered || form->store().cdsConfigSettings().recordCount() != SmallConfigurations)
            state.SkipWithError("the configuration is still shown");
        // The store is not saved here, so its file keeps the largest configuration for the next
        // iteration; the journal of the delete has to go too, or the next form in this folder
        // would find it.
        form->recoveryJournal().discard();
        form.reset();
        state.ResumeTiming();
    }
}

void printGrowth(const Timings &timings)
{
    for (const auto &[step, benchmark] :
         {std::pair{"configs_delete_window", "BM_DeleteLargestInWindow"}, std::pair{"start", "BM_Start"}}) {
        Growth growth;
        for (int keys : Scales) {
            // The lookup text is the name and the key count, such as
            // BM_DeleteLargestInWindow/10000; a scale without a timing enters the growth as 0.0.
            const auto found = timings.find(std::string(benchmark) + "/" + std::to_string(keys));
            growth.emplace_back(keys, found == timings.end() ? 0.0 : found->second);
        }
        printScaling(step, growth, TargetExponent);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    pelu::installDialogs(&answers());
    QTemporaryDir folder;
    g_root = folder.path();
    writeScalingStores(g_root);
    writeManyConfigurations();
    const PrivateDisplay privateDisplay;
    g_display = &privateDisplay;
    for (int keys : Scales) {
        benchmark::internal::Benchmark *run =
            benchmark::RegisterBenchmark("BM_DeleteLargestInWindow", BM_DeleteLargestInWindow)
                ->Arg(keys)
                ->Unit(benchmark::kMillisecond);
        // The iterations are fixed because paused time does not count: left to itself, the library
        // would repeat the long untimed loading until the short timed part added up to its
        // minimum.
        if (keys >= 1000000)
            run->Iterations(1)->Repetitions(3)->ReportAggregatesOnly();
        else
            run->Iterations(5);
    }
    for (int keys : Scales)
        benchmark::RegisterBenchmark("BM_Start", BM_Start)->Arg(keys)->Unit(benchmark::kMillisecond)->UseManualTime();
    benchmark::RegisterBenchmark("BM_StartManyConfigurations", BM_StartManyConfigurations)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime();
    // The start is judged on the store of 2,000 × 512 = 1,024,000 keys, not on the BM_Start runs,
    // which only feed the growth exponent.
    return runAndReport(argc, argv,
                        {{"configs_delete_1m_window", "BM_DeleteLargestInWindow/1000000", "", 100.0},
                         {"app_start_to_main_window_1m", "BM_StartManyConfigurations", "", 500.0}},
                        printGrowth);
}
