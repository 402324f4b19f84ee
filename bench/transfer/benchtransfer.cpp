// A whole read of a configuration (320 key-table exchanges and 5 others) and a whole key-table write
// (640 frames after the model check) through the emulated device, in the windows with their gauges
// and through the bare routines, against 5 % of the 1 ms that each exchange takes on a real device's
// USB. The fixed pauses of both are left out: the link's pause does not wait, but adds them up, and
// each figure is printed once more with them, as the user waits for both. The write window's write
// is followed by its read-back. The safe write (snapshot read and saved, preview, write, read-back,
// history line) in the window is measured against 50 ms, also with the settings written before the
// key table (the whole write), the preview of a change of all 512 keys against 100 ms, and the
// restore of an exact image of 512 slots with gaps against 50 ms.
#include "benchreport.h"
#include "configfromdevice.h"
#include "configstore.h"
#include "countingdialogs.h"
#include "deviceimagefile.h"
#include "deviceread.h"
#include "devicewrite.h"
#include "emulateddriver.h"
#include "keyid.h"
#include "mainform.h"
#include "safewrite.h"
#include "snapshotfile.h"
#include "writedevice.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>

namespace {

using namespace pelu;

bench::CountingDialogs g_dialogs;
// The fixed pauses of one transfer of each benchmark, in milliseconds.
std::map<std::string, double> g_pausesMs;

QString keyNumber(int n)
{
    KeyBytes bytes{0x01, static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8), 0, 0, 0, 0, 0};
    bytes[7] = Crc8(bytes.data());
    return KeyIdFromBytes(bytes);
}

QString ownerNumber(int n)
{
    return QString::fromUtf8("Vlasnik kljuca Šćekić %1").arg(n);
}

// A main window over an emulated device whose key table is full, with one configuration of 512 keys.
class Setup
{
public:
    Setup()
    {
        for (int slot = 0; slot < kKeyTableSlots; ++slot) {
            emulator::DeviceSlot &entry = m_driver.device().state().keyTable[slot];
            entry.key = *KeyIdToBytes(keyNumber(slot));
            entry.owner = QByteArray("Vlasnik ") + QByteArray::number(slot);
            entry.group = static_cast<std::uint8_t>(slot % 100);
        }
        m_link.setPause([this](int milliseconds) { m_pausedMs += milliseconds; });
        m_form = std::make_unique<TmainForm>(m_link);
        Table &settings = m_form->store().cdsConfigSettings();
        settings.append();
        settings.setValue(u"DeviceConfigID", QStringLiteral("Ulaz"));
        settings.setValue(u"DeviceModel", QStringLiteral("PELU-20USB"));
        settings.setValue(u"MaxKeys", 512);
        settings.setValue(u"Mode", 1);
        settings.setValue(u"OnTime", 50);
        settings.setValue(u"MinOffTime", 20);
        settings.post();
        Table &keys = m_form->store().cdsConfigKeys();
        for (int n = 0; n < kKeyTableSlots; ++n) {
            keys.append();
            keys.setValue(u"DeviceConfigID", QStringLiteral("Ulaz"));
            keys.setValue(u"KeyID", keyNumber(n));
            keys.setValue(u"Group", n % 100);
            keys.setValue(u"Owner", ownerNumber(n));
            keys.post();
        }
        m_form->ShowCurrentConfiguration();
        m_form->show();
        QApplication::processEvents();
    }

    // Notes the pauses of one transfer of the benchmark.
    void notePauses(const benchmark::State &state, const std::string &benchmark)
    {
        if (state.iterations() > 0)
            g_pausesMs[benchmark] = m_pausedMs / double(state.iterations());
    }

    // Leaves out of the notes the pauses since the mark (those of an untimed part).
    double pausesMark() const { return m_pausedMs; }
    void forgetPausesSince(double mark) { m_pausedMs = mark; }

    TmainForm &form() { return *m_form; }
    DeviceLink &link() { return m_link; }
    // Whether the transfer since the last check was whole and told no failure; when not, the
    // benchmark is skipped with the reason and its loop is to be left.
    [[nodiscard]] bool check(benchmark::State &state, int expectedFrames)
    {
        const auto frames = m_driver.traffic().size();
        m_driver.clearTraffic();
        if (g_dialogs.messages != 0)
            state.SkipWithError("a transfer failed");
        else if (frames != expectedFrames)
            state.SkipWithError("not a whole transfer");
        return !state.error_occurred();
    }

private:
    emulator::EmulatedDriver m_driver;
    DeviceLink m_link{m_driver};
    std::unique_ptr<TmainForm> m_form;
    double m_pausedMs = 0;
};

constexpr int kReadFrames = 5 + 320;
constexpr int kWriteFrames = 1 + 640;
// The model check and the snapshot before the write; the model check, the write and the read-back.
constexpr int kSafeWritePrepareFrames = 1 + kReadFrames;
constexpr int kSafeWriteFrames = kSafeWritePrepareFrames + kWriteFrames + kReadFrames;

// Clicks the window's button and runs the event loop until the device work the click started (a
// step at a time, as the window runs it) has ended, as the user waits for it.
void clickThroughDeviceWork(QWidget &window, QPushButton &button)
{
    // Found before the click: the end of the work may close the window.
    const QPointer<QObject> steps = window.findChild<QObject *>(QStringLiteral("deviceSteps"));
    button.click();
    while (steps && steps->property("running").toBool())
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

// The snapshots and the history of the runs so far, which would otherwise grow with every run.
void removeDeviceRecords()
{
    QDir(DevicesFolder(QDir::current().filePath(QStringLiteral("Konfiguracije")))).removeRecursively();
}

void BM_ReadWindow(benchmark::State &state)
{
    Setup setup;
    for (auto _ : state) {
        state.PauseTiming();
        auto window = std::make_unique<TfrmConfigFromDevice>(setup.form());
        window->show();
        QApplication::processEvents();
        auto *read = window->findChild<QPushButton *>(QStringLiteral("bbtnRead"));
        state.ResumeTiming();
        clickThroughDeviceWork(*window, *read);
        state.PauseTiming();
        if (!setup.check(state, kReadFrames))
            break;
        window.reset();
        state.ResumeTiming();
    }
    setup.notePauses(state, "BM_ReadWindow");
}
BENCHMARK(BM_ReadWindow)->Unit(benchmark::kMillisecond);

// The write window's safe write of the key table, timed from "Upisi" (snapshot and preview, then
// "Potvrdi upis") or from "Potvrdi upis" (the write and its read-back).
void runWriteWindow(benchmark::State &state, bool fromUpisi, const std::string &benchmark,
                    WriteParts parts = {.keys = true})
{
    const int settingsFrames = parts.settings ? 1 : 0;
    Setup setup;
    for (auto _ : state) {
        state.PauseTiming();
        removeDeviceRecords();
        auto window = std::make_unique<TfrmWriteDevice>(setup.form(), WriteChoice{parts, {}});
        window->show();
        QApplication::processEvents();
        auto *write = window->findChild<QPushButton *>(QStringLiteral("btnWriteData"));
        auto *confirm = window->findChild<QPushButton *>(QStringLiteral("btnConfirmWrite"));
        if (!fromUpisi) {
            const double mark = setup.pausesMark();
            clickThroughDeviceWork(*window, *write);
            setup.forgetPausesSince(mark);
            if (!setup.check(state, kSafeWritePrepareFrames))
                break;
        }
        state.ResumeTiming();
        if (fromUpisi)
            clickThroughDeviceWork(*window, *write);
        clickThroughDeviceWork(*window, *confirm);
        state.PauseTiming();
        if (!setup.check(state, settingsFrames + (fromUpisi ? kSafeWriteFrames : kWriteFrames + kReadFrames)))
            break;
        window.reset();
        state.ResumeTiming();
    }
    setup.notePauses(state, benchmark);
}

void BM_WriteWindow(benchmark::State &state)
{
    runWriteWindow(state, false, "BM_WriteWindow");
}
BENCHMARK(BM_WriteWindow)->Unit(benchmark::kMillisecond);

void BM_SafeWriteWindow(benchmark::State &state)
{
    runWriteWindow(state, true, "BM_SafeWriteWindow");
}
BENCHMARK(BM_SafeWriteWindow)->Unit(benchmark::kMillisecond);

// The safe write of the settings and the key table, as the user waits for it from "Upisi".
void BM_WholeWriteWindow(benchmark::State &state)
{
    runWriteWindow(state, true, "BM_WholeWriteWindow", {.settings = true, .keys = true});
}
BENCHMARK(BM_WholeWriteWindow)->Unit(benchmark::kMillisecond);

// The preview of a write that changes the owner of every one of 512 keys, from the snapshot read.
void BM_Preview(benchmark::State &state)
{
    Setup setup;
    DeviceReading snapshot;
    for (int slot = 0; slot < kKeyTableSlots; ++slot)
        snapshot.keySlots.push_back(
            {keyNumber(slot), static_cast<std::uint8_t>(slot % 100), QStringLiteral("Vlasnik %1").arg(slot)});
    std::vector<DeviceKeyRecord> rows;
    for (int n = 0; n < kKeyTableSlots; ++n)
        rows.push_back({keyNumber(n), static_cast<std::uint8_t>(n % 100), ownerNumber(n)});
    const ConfigurationToWrite configuration{QStringLiteral("PELU-20USB"), 1, 50, 20, KeyTableImage(rows), {}};
    for (auto _ : state) {
        const WritePreview preview = PreviewOfWrite(snapshot, configuration, {.settings = true, .keys = true});
        const QStringList lines = PreviewLines(preview);
        benchmark::DoNotOptimize(lines.size());
        if (preview.changed.size() != std::size_t(kKeyTableSlots))
            state.SkipWithError("not a change of every key");
    }
}
BENCHMARK(BM_Preview)->Unit(benchmark::kMillisecond);

// The restore of a snapshot's exact image of 512 slots with gaps (every third slot blank, some with
// an owner left in them, groups above 99): the image read from its file, the snapshot before it, the
// preview, the write slot by slot with the settings and the byte-for-byte read-back.
void BM_RestoreExact(benchmark::State &state)
{
    Setup setup;
    DeviceReading image;
    image.model = QStringLiteral("PELU-20USB");
    image.maxKeys = kKeyTableSlots;
    image.mode = 2;
    image.onTime = 7;
    image.minOffTime = 11;
    for (int slot = 0; slot < kKeyTableSlots; ++slot) {
        KeySlotBytes bytes;
        if (slot % 3 != 0) {
            bytes.key = *KeyIdToBytes(keyNumber(1000 + slot));
            bytes.entry = OwnerEntryOf(ownerNumber(slot), static_cast<std::uint8_t>(slot % 200));
        } else if (slot % 9 == 0) {
            bytes.entry = OwnerEntryOf(QStringLiteral("Ostatak"), 0);
        }
        image.slotBytes.push_back(bytes);
        image.keySlots.push_back(KeyRecordOf(bytes));
    }
    const QString source = QDir::current().filePath(QStringLiteral("Izvor/slika.puc"));
    QDir().mkpath(QFileInfo(source).path());
    SaveReading(source, image, QDateTime::currentDateTime(), QStringLiteral("za vracanje"));
    if (!SaveDeviceImage(DeviceImagePathBeside(source), image).isEmpty())
        state.SkipWithError("the image was not saved");
    const QString devicesFolder = DevicesFolder(QDir::current().filePath(QStringLiteral("Konfiguracije")));
    for (auto _ : state) {
        state.PauseTiming();
        removeDeviceRecords();
        state.ResumeTiming();
        FileConfiguration file = ReadSnapshotToRestore(source);
        DeviceOperation operation;
        SafeWrite restore(setup.link(), operation,
                          {std::move(file.configuration), {.settings = true, .keys = true}, file.name, devicesFolder});
        if (!file.packedNote.isEmpty() || restore.prepare() != TransferEnd::Completed ||
            restore.confirm() != TransferEnd::Completed)
            state.SkipWithError("the image was not restored");
        state.PauseTiming();
        if (!setup.check(state, kSafeWritePrepareFrames + kWriteFrames + 1 + kReadFrames))
            break;
        state.ResumeTiming();
    }
    setup.notePauses(state, "BM_RestoreExact");
}
BENCHMARK(BM_RestoreExact)->Unit(benchmark::kMillisecond);

void BM_ReadRoutine(benchmark::State &state)
{
    Setup setup;
    Table keys(QStringLiteral("cdsConfigInDevice"), KeysInDeviceFields());
    keys.createDataSet();
    for (auto _ : state) {
        DeviceReading reading;
        ReadGauges gauges;
        DeviceOperation operation;
        (void)operation.begin();
        const TransferEnd end = ReadDeviceConfiguration(setup.link(), reading, keys, gauges, operation);
        benchmark::DoNotOptimize(keys.recordCount());
        if (end != TransferEnd::Completed)
            state.SkipWithError("the read did not complete");
        state.PauseTiming();
        if (!setup.check(state, kReadFrames))
            break;
        state.ResumeTiming();
    }
    setup.notePauses(state, "BM_ReadRoutine");
}
BENCHMARK(BM_ReadRoutine)->Unit(benchmark::kMillisecond);

void BM_WriteRoutine(benchmark::State &state)
{
    Setup setup;
    std::vector<DeviceKeyRecord> rows;
    for (int n = 0; n < kKeyTableSlots; ++n)
        rows.push_back({keyNumber(n), static_cast<std::uint8_t>(n % 100), ownerNumber(n)});
    const ConfigurationToWrite configuration{QStringLiteral("PELU-20USB"), 1, 50, 20, KeyTableImage(rows), {}};
    for (auto _ : state) {
        WriteGauges gauges;
        DeviceOperation operation;
        (void)operation.begin();
        if (WriteDeviceConfiguration(setup.link(), configuration, {.keys = true}, gauges, operation) !=
            TransferEnd::Completed)
            state.SkipWithError("the write did not complete");
        state.PauseTiming();
        if (!setup.check(state, kWriteFrames))
            break;
        state.ResumeTiming();
    }
    setup.notePauses(state, "BM_WriteRoutine");
}
BENCHMARK(BM_WriteRoutine)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    installDialogs(&g_dialogs);
    QTemporaryDir folder;
    QDir::setCurrent(folder.path());
    // 5 % of 1 ms for each of the table's 320 reads and 640 writes.
    constexpr double kReadLimitMs = 16.0;
    constexpr double kWriteLimitMs = 32.0;
    constexpr double kSafeWriteLimitMs = 50.0;
    constexpr double kPreviewLimitMs = 100.0;
    constexpr double kRestoreExactLimitMs = 50.0;
    const std::vector<bench::Figure> figures = {
        {"transfer_read_window", "BM_ReadWindow", "", kReadLimitMs},
        {"transfer_write_window", "BM_WriteWindow", "", kWriteLimitMs + kReadLimitMs},
        {"transfer_safe_write_overhead", "BM_SafeWriteWindow", "", kSafeWriteLimitMs},
        {"transfer_whole_write", "BM_WholeWriteWindow", "", kSafeWriteLimitMs},
        {"transfer_write_preview", "BM_Preview", "", kPreviewLimitMs},
        {"transfer_restore_exact", "BM_RestoreExact", "", kRestoreExactLimitMs},
        {"transfer_read_routine", "BM_ReadRoutine", "", kReadLimitMs},
        {"transfer_write_routine", "BM_WriteRoutine", "", kWriteLimitMs}};
    // The time the user waits: the program's own time and the fixed pauses, against the limit with them.
    const auto withPauses = [&figures](const bench::Timings &timings) {
        for (const bench::Figure &figure : figures) {
            const auto ours = timings.find(figure.ours);
            const auto pauses = g_pausesMs.find(figure.ours);
            if (ours == timings.end() || pauses == g_pausesMs.end())
                continue;
            const double feltMs = ours->second + pauses->second;
            const double targetMs = figure.targetMs + pauses->second;
            bench::BenchLine(figure.name + "_with_pauses")
                .field("ours_ms", feltMs)
                .field("program_ms", ours->second)
                .field("pauses_ms", pauses->second)
                .field("target_ms", targetMs)
                .met(feltMs <= targetMs)
                .print();
        }
    };
    return bench::runAndReport(argc, argv, figures, withPauses);
}
