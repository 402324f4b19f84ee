// The key window and the keys register with the store of 200 configurations of 512 keys each and a
// register of 100,000 pairs: a refresh of the register from every key row against 250 ms, and
// one keystroke of the register's search (filter and the grid's repaint) and the accept of an added
// key (the check over every key row, the new row, the summary and the register note, the window
// closed and the events run until the key grid has painted the key) against one frame at 60 Hz.
#include "benchreport.h"
#include "configstore.h"
#include "emulateddriver.h"
#include "keyid.h"
#include "keysregister.h"
#include "mainform.h"
#include "paintcounter.h"
#include "printeddialogs.h"
#include "validkeyid.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <benchmark/benchmark.h>

namespace {

// Drives the real main window and its key windows over a generated store, and times a refresh of
// the register, a keystroke in its search and the adding of a key. One KeysBench, made by main, is
// shared by all the benchmarks, so what one leaves behind is seen by the next. Each of them
// therefore first puts the register back to its starting pairs, while added keys stay in the
// store. The timed parts include painting wherever the user would wait for it.
constexpr int Configurations = 200;
constexpr int KeysPerConfiguration = 512;
constexpr int RegisterPairs = 100000;

QString configurationName(int number)
{
    return QStringLiteral("Konfiguracija %1").arg(number, 3, 10, QLatin1Char('0'));
}

// Owns the emulated driver, the link, the main window and the register's starting pairs for the
// whole run. The constructor fills the store directly through its row interfaces and leaves the
// window shown, with the first configuration current.
class KeysBench
{
public:
    KeysBench() : m_link(m_driver), m_form(m_link)
    {
        // The fixed seed gives the same keys and owners in every run, so that timings can be
        // compared.
        QRandomGenerator random(20240131);
        const QStringList first = QStringLiteral("Ana Bora Ceca Dusan Jelena Marko Nikola Petar Pera Spasoje Zoran "
                                                 "Milica Ivana Luka Stefan Sanja Tijana Vuk Olga Dragan")
                                      .split(u' ');
        const QStringList last = QStringLiteral("Petrovic Jovanovic Nikolic Ilic Markovic Djordjevic Stojanovic "
                                                "Pavlovic Obradovic O'Brien Savic Lazic Kostic Simic Vasic")
                                     .split(u' ');
        // Twenty first names and fifteen last names give at most 300 owners, so many pairs share
        // an owner and differ only in the key.
        const auto owner = [&] {
            return first.at(random.bounded(first.size())) + u' ' + last.at(random.bounded(last.size()));
        };
        // The mask keeps 48 bits, which is exactly twelve hexadecimal digits. The first two digits
        // are random too and not worked out from the rest.
        const auto keyId = [&] {
            return QStringLiteral("%1-%2-01")
                .arg(random.bounded(256), 2, 16, QLatin1Char('0'))
                .arg(random.generate64() & 0xFFFFFFFFFFFFull, 12, 16, QLatin1Char('0'))
                .toUpper();
        };
        pelu::ConfigStore &store = m_form.store();
        std::vector<pelu::ConfigurationRecord> configurations;
        std::vector<pelu::KeyRecord> keys;
        for (int number = 0; number < Configurations; ++number) {
            // MaxKeys lies far above the 512 keys written, which leaves room for those that
            // BM_AddKey adds to the current configuration.
            configurations.push_back({.DeviceConfigID = configurationName(number),
                                      .DeviceModel = "PELU-20USB",
                                      .MaxKeys = 65535,
                                      .Mode = 1,
                                      .OnTime = 3,
                                      .MinOffTime = 10});
            for (int key = 0; key < KeysPerConfiguration; ++key)
                keys.push_back({.DeviceConfigID = configurationName(number),
                                .KeyID = keyId(),
                                .Group = int(random.bounded(100)),
                                .Owner = owner()});
        }
        // Every other key row's pair is in the register already; the rest of it are other pairs.
        const QDateTime entered(QDate(2024, 1, 31), QTime(12, 0));
        // Rows 0, 2, 4 and so on give 51,200 pairs. The other 51,200 rows are what a refresh has
        // to add.
        for (size_t row = 0; row < keys.size(); row += 2)
            m_register.push_back({.KeyID = keys[row].KeyID, .Owner = keys[row].Owner, .Created = entered});
        // The remaining 48,800 pairs are generated, each entered one second after the one before.
        while (m_register.size() < RegisterPairs)
            m_register.push_back(
                {.KeyID = keyId(), .Owner = owner(), .Created = entered.addSecs(qint64(m_register.size()))});
        store.settingsRows().append(configurations);
        store.keyRows().append(keys);
        resetRegister();
        for (pelu::Table *table : {&store.cdsConfigSettings(), &store.cdsConfigKeys()})
            table->mergeChangeLog();
        // The current configuration is set and shown before the first paint, so the key grid
        // starts with its 512 keys.
        store.cdsConfigSettings().first();
        m_form.ShowCurrentConfiguration();
        // A fixed size keeps the number of painted rows the same on every screen, and running the
        // events here keeps the first paint out of the timings.
        m_form.setWindowState(Qt::WindowNoState);
        m_form.resize(1280, 800);
        m_form.show();
        QApplication::processEvents();
    }

    pelu::TmainForm &form() { return m_form; }

    // The register back to its 100,000 pairs.
    void resetRegister()
    {
        // Needed before each refresh, since a second one over the same register would find nothing
        // to add.
        pelu::ConfigStore &store = m_form.store();
        store.cdsKeysDatabase().emptyDataSet();
        store.registerRows().append(m_register);
        store.cdsKeysDatabase().mergeChangeLog();
    }

    // The action has to return with the window still open, as the search comes after it. Checking
    // visibility passes over a closed window that is not yet deleted. The result is null if no
    // such window is shown.
    QWidget *openKeyWindow(const char *action)
    {
        m_form.action(QString::fromLatin1(action))->trigger();
        for (QWidget *window : QApplication::topLevelWidgets())
            if (window->objectName() == QLatin1String("frmKeyOwner") && window->isVisible())
                return window;
        return nullptr;
    }

private:
    // The order of these members matters: the link refers to the driver and the form to the link,
    // so they are built in this order and destroyed in reverse.
    pelu::emulator::EmulatedDriver m_driver;
    pelu::DeviceLink m_link;
    pelu::TmainForm m_form;
    std::vector<pelu::RegisterRecord> m_register;
};

// The benchmarks are plain functions without arguments of their own, so they reach the shared
// object through this pointer, which main sets before running them.
KeysBench *bench = nullptr;

void BM_RefreshRegister(benchmark::State &state)
{
    pelu::ConfigStore &store = bench->form().store();
    int added = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bench->resetRegister();
        state.ResumeTiming();
        // The rows given are those of all configurations, not just the one listed. A refresh
        // without a result counts as -1, which fails the check after the loop.
        added = bench->form().keysRegister().refreshFrom(store.keyRows(), QDateTime::currentDateTime()).value_or(-1);
    }
    // Half of the 102,400 key rows, 51,200, had no pair in the register.
    if (added != Configurations * KeysPerConfiguration / 2)
        state.SkipWithError("the refresh did not add the missing pairs");
    // The refresh must leave the key list as it was, still showing only the current configuration.
    if (store.cdsConfigKeys().recordCount() != KeysPerConfiguration)
        state.SkipWithError("the key list does not show one configuration");
}

void BM_RegisterKeystroke(benchmark::State &state)
{
    bench->resetRegister();
    QWidget *window = bench->openKeyWindow("actKeysdatabase");
    auto *owner = window->findChild<QLineEdit *>(QStringLiteral("ledtVlasnik"));
    auto *grid = window->findChild<QTableView *>(QStringLiteral("dbgrdKeysDatabase"));
    QApplication::processEvents();
    for (auto _ : state) {
        // One letter typed, then taken back: the whole register and one owner's first letter in turn.
        if (owner->text().isEmpty())
            QTest::keyClick(owner, Qt::Key_P);
        else
            QTest::keyClick(owner, Qt::Key_Backspace);
        // repaint paints at once, where update would only ask for a later paint, so the grid's
        // drawing falls within the iteration.
        grid->viewport()->repaint();
        benchmark::DoNotOptimize(grid->model()->rowCount());
    }
    window->close();
    QApplication::processEvents();
}

void BM_AddKey(benchmark::State &state)
{
    // A refresh benchmark run earlier leaves its added pairs in the register.
    bench->resetRegister();
    // The register's index is made once a run.
    benchmark::DoNotOptimize(bench->form().keysRegister().holdsPair(QString(), QString()));
    auto *keyGrid = bench->form().findChild<QTableView *>(QStringLiteral("dbgrdKeys"));
    pelu::bench::PaintCounter painted(keyGrid->viewport());
    // Counted anew at each call, because the library may call this function several times and the
    // keys of earlier calls stay in the list.
    const int before = keyGrid->model()->rowCount();
    static quint64 serial = 0x1000; // every run of the benchmark adds new keys
    for (auto _ : state) {
        state.PauseTiming();
        QWidget *window = bench->openKeyWindow("actKeysAddNew");
        // The window takes the identifier in three fields, so a valid one is made from the next
        // serial and split.
        const pelu::KeyIdParts parts = pelu::SplitKeyId(pelu::bench::validKeyId(++serial));
        window->findChild<QLineEdit *>(QStringLiteral("ledtCRC"))->setText(parts.crc);
        window->findChild<QLineEdit *>(QStringLiteral("ledtSerial"))->setText(parts.serial);
        window->findChild<QLineEdit *>(QStringLiteral("ledtFW"))->setText(parts.family);
        window->findChild<QLineEdit *>(QStringLiteral("ledtVlasnik"))->setText(QStringLiteral("Novi Vlasnik"));
        auto *accept = window->findChild<QPushButton *>(QStringLiteral("bbtnKeyOwnerOK"));
        // Read before the click, so that a paint during the click itself counts as well.
        const int paints = painted.paints;
        state.ResumeTiming();
        accept->click();
        if (!painted.waitForPaintAfter(paints))
            state.SkipWithError("the key grid did not paint");
        state.PauseTiming();
        // Closed windows are deleted through deferred events, which Qt leaves pending when events
        // are run outside an event loop. Sending them here, untimed, keeps the windows from piling
        // up over the iterations.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    if (keyGrid->model()->rowCount() != before + int(state.iterations()))
        state.SkipWithError("not every key was added");
}

} // namespace

// Benchmarks run in the order of these lines. BM_AddKey comes last because its keys stay in the
// current configuration, and BM_RefreshRegister expects exactly 512 there.
BENCHMARK(BM_RefreshRegister)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegisterKeystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddKey)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    pelu::bench::PrintedDialogs dialogs;
    pelu::installDialogs(&dialogs);
    QTemporaryDir folder;
    QDir::setCurrent(folder.path());
    // Built after the dialogs are installed and the temporary folder is current, since the main
    // window is made inside it. It is destroyed before them and before the application.
    KeysBench keys;
    bench = &keys;
    return pelu::bench::runAndReport(argc, argv,
                                     {{"keys_register_refresh", "BM_RefreshRegister", "", 250.0},
                                      {"keys_register_keystroke", "BM_RegisterKeystroke", "", 16.0},
                                      {"keys_add_key", "BM_AddKey", "", 16.0}});
}
