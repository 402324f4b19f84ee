// The main window with the store of 200 configurations of 512 keys each: changing the current
// configuration until the key grid has painted its new rows, against one frame at 60 Hz; the start
// of the program as a new process until its window is mapped on an X server, against 400 ms, and
// the main window made again in a running process beside it.
#include "benchreport.h"
#include "coldstart.h"
#include "configstore.h"
#include "dialogs.h"
#include "emulateddriver.h"
#include "mainform.h"
#include "printeddialogs.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QRandomGenerator>
#include <QTableView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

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

void showAndPaint(pelu::TmainForm &form)
{
    form.setWindowState(Qt::WindowNoState);
    form.resize(1280, 800);
    form.show();
    QApplication::processEvents();
}

// Counts the paints of a widget.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// The change as the user makes it: the current configuration moves, then the events run until the
// key grid has painted.
void BM_ChangeConfiguration(benchmark::State &state)
{
    pelu::emulator::EmulatedDriver driver;
    pelu::DeviceLink link(driver);
    pelu::TmainForm form(link);
    showAndPaint(form);
    pelu::Table &settings = form.store().cdsConfigSettings();
    auto *keyGrid = form.findChild<QTableView *>(QStringLiteral("dbgrdKeys"));
    PaintCounter painted(keyGrid->viewport());
    int number = 0;
    for (auto _ : state) {
        const int before = painted.paints;
        settings.moveTo(++number % Configurations);
        while (painted.paints == before)
            QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 1000);
        benchmark::DoNotOptimize(keyGrid->model()->rowCount());
    }
    if (form.store().cdsConfigKeys().recordCount() != KeysPerConfiguration)
        state.SkipWithError("the key list does not show one configuration");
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

void BM_ColdStartToMappedWindow(benchmark::State &state)
{
    for (auto _ : state) {
        const std::optional<double> ms =
            pelu::bench::millisecondsToMappedWindow(QStringLiteral(PELU_ADMIN_PROGRAM), QDir::currentPath(), *display);
        if (!ms) {
            state.SkipWithError("the program mapped no window");
            break;
        }
        state.SetIterationTime(*ms / 1000);
    }
}

} // namespace

BENCHMARK(BM_ChangeConfiguration)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartToMainWindowShown)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColdStartToMappedWindow)->Unit(benchmark::kMillisecond)->UseManualTime();

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    pelu::bench::PrintedDialogs dialogs;
    pelu::installDialogs(&dialogs);
    QTemporaryDir folder;
    QDir::setCurrent(folder.path());
    writeStore();
    const pelu::bench::PrivateDisplay privateDisplay;
    display = &privateDisplay;
    return pelu::bench::runAndReport(argc, argv,
                                     {{"app_change_configuration", "BM_ChangeConfiguration", "", 16.0},
                                      {"app_start_to_main_window", "BM_ColdStartToMappedWindow", "", 400.0},
                                      {"app_start_to_main_window_warm", "BM_StartToMainWindowShown", "", 1000.0}});
}
