// How the work over a whole store grows with it: load, save, the register's refresh from every key
// row, the import of a file of the largest configuration, the check and import of a CSV key list,
// finding and revoking a key across every configuration and the start's replay of a journal that
// the delete of the largest configuration left, each with 1,000, 10,000, 100,000 and 1,000,000 keys
// (see scalingstores.h). Printed: each step's growth exponent from 100,000 to 1,000,000 keys against
// its target; the save of a million keys against pugixml's synced save of the same rows, also on a
// store whose rows are not in key order, the undo of one key among a million against 16 ms, and the
// backup a save of a million keys keeps first, as a share of that save.
#include "answeringdialogs.h"
#include "benchreport.h"
#include "configcommands.h"
#include "configimport.h"
#include "configstore.h"
#include "dialogs.h"
#include "journalrowrules.h"
#include "keylistcommands.h"
#include "keylistimport.h"
#include "keysacross.h"
#include "keysregister.h"
#include "pugixmlpeer.h"
#include "recoveryjournal.h"
#include "scalingstores.h"
#include "storebackups.h"
#include "validkeyid.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

using namespace pelu::bench;

constexpr int ShuffledKeys = 1000000;
constexpr quint32 ShuffledSeed = 1000000;
QString g_root;

AnsweringDialogs &answers()
{
    static AnsweringDialogs dialogs;
    return dialogs;
}

QString shuffledFolder()
{
    return g_root + QStringLiteral("/shuffled");
}

int keysOf(const benchmark::State &state)
{
    return int(state.range(0));
}

void BM_Load(benchmark::State &state)
{
    for (auto _ : state) {
        auto store = std::make_unique<pelu::ConfigStore>();
        loadIn(*store, scaleFolder(keysOf(state)));
        benchmark::DoNotOptimize(store->cdsConfigKeys().recordCount());
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
}

void BM_Save(benchmark::State &state)
{
    pelu::ConfigStore store;
    loadIn(store, scaleFolder(keysOf(state)));
    for (auto _ : state)
        store.SaveStore();
}

// What a save's backup of the files it replaces costs at a million keys: the check of the newest
// backup, which does not hold them, then the new backup of links and its record. The backup is
// removed again, untimed, so that each one is made anew.
void BM_KeepBackup(benchmark::State &state)
{
    pelu::ConfigStore store;
    loadIn(store, scaleFolder(keysOf(state)));
    const QString dataFolder = QFileInfo(store.storeFilePath()).path();
    for (auto _ : state) {
        QString kept;
        if (!pelu::KeepStoreBackup(dataFolder, QDateTime::currentDateTime(), store.knownFiles(), &kept).isEmpty())
            state.SkipWithError("no backup kept");
        state.PauseTiming();
        QDir(kept).removeRecursively();
        state.ResumeTiming();
    }
}

// pugixml's save of the same rows, synced as the store's save is.
void BM_PugixmlSave(benchmark::State &state, const QString &folder)
{
    const QByteArray path = QFile::encodeName(folder + QStringLiteral("/data/Database.xml"));
    pugi::xml_document document;
    if (!document.load_file(path.constData())) {
        state.SkipWithError("pugixml could not read the store");
        return;
    }
    const QByteArray copy = QFile::encodeName(folder + QStringLiteral("/pugixml.xml"));
    for (auto _ : state) {
        if (!savePugixmlSynced(document, copy.constData()))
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
    // Each run starts from no store at all, so that the rows are added once; its saves leave the
    // file that the peer saves again.
    QDir(shuffledFolder()).removeRecursively();
    QDir().mkpath(shuffledFolder());
    pelu::ConfigStore store;
    loadIn(store, shuffledFolder());
    fillShuffled(store);
    // The first save after the rows came also writes them to the change log; the ones timed write
    // the store as it stands.
    store.SaveStore();
    for (auto _ : state)
        store.SaveStore();
}

// One key of the largest configuration deleted, untimed, then taken back by the key list's undo.
void BM_UndoKey(benchmark::State &state)
{
    pelu::ConfigStore store;
    loadIn(store, scaleFolder(keysOf(state)));
    showConfiguration(store, Largest);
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
    if (keys.recordCount() != keysOf(state) || !undoList.isEmpty())
        state.SkipWithError("the key did not come back");
}

void BM_RefreshRegister(benchmark::State &state)
{
    pelu::ConfigStore store;
    loadIn(store, scaleFolder(keysOf(state)));
    showConfiguration(store, Largest);
    const int expected = keysOf(state) + SmallConfigurations * (SmallConfigurationKeys - 1);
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
    const QString importFile = scaleFolder(keysOf(state)) + u'/' + ImportFile;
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

// A CSV key list of that many lines checked and imported into a configuration of the store with room
// for 512 keys, the device's slots: 512 go in, the rest are refused for the room.
void BM_CsvImport(benchmark::State &state)
{
    QByteArray file = "KeyID;Group;Owner\r\n";
    for (int line = 0; line < keysOf(state); ++line)
        file += validKeyId(quint64(10'000'000 + line)).toLatin1() + ";" + QByteArray::number(line % 100) + ";Stanar " +
                QByteArray::number(line) + "\r\n";
    pelu::ConfigStore store;
    loadIn(store, scaleFolder(keysOf(state)));
    const QString target = QStringLiteral("Uvoz");
    store.settingsRows().append(configuration(target, 512));
    showConfiguration(store, target);
    pelu::KeyClipboard clipboard;
    pelu::KeyUndoList undoList;
    size_t accepted = 0;
    for (auto _ : state) {
        const pelu::KeyListImportCheck check = pelu::CheckKeyList(file, pelu::CurrentImportTarget(store));
        pelu::ImportKeyList(store, undoList, check.accepted, "stanari.csv");
        accepted = check.accepted.size();
        state.PauseTiming();
        pelu::KeyListCommands(store, clipboard, undoList).undo();
        state.ResumeTiming();
    }
    if (accepted != 512)
        state.SkipWithError("the import did not fill the configuration");
}

void BM_FindAcross(benchmark::State &state)
{
    pelu::ConfigStore store;
    loadIn(store, scaleFolder(keysOf(state)));
    size_t found = 0;
    for (auto _ : state)
        found = pelu::FindKeyAcross(store, LostKey).size();
    if (found != size_t(SmallConfigurations + 1))
        state.SkipWithError("the key was not found in every configuration");
}

void BM_RevokeAcross(benchmark::State &state)
{
    pelu::ConfigStore store;
    loadIn(store, scaleFolder(keysOf(state)));
    showConfiguration(store, Largest);
    pelu::KeyClipboard clipboard;
    pelu::KeyUndoList undoList;
    size_t revoked = 0;
    for (auto _ : state) {
        revoked = pelu::RevokeKeyAcross(store, undoList, LostKey).size();
        state.PauseTiming();
        pelu::KeyListCommands(store, clipboard, undoList).undo();
        state.ResumeTiming();
    }
    if (revoked != size_t(SmallConfigurations + 1))
        state.SkipWithError("the key was not revoked from every configuration");
}

// The journal that the delete of the largest configuration left, made again at the next start on
// the store as loaded.
void BM_JournalReplay(benchmark::State &state)
{
    QByteArray bytes;
    {
        pelu::ConfigStore store;
        loadIn(store, scaleFolder(keysOf(state)));
        pelu::RecoveryJournal journal(store);
        journal.startRecording();
        showConfiguration(store, Largest);
        pelu::DeleteCurrentConfiguration(store);
        journal.waitUntilWritten();
        QFile file(journal.filePath());
        file.open(QIODevice::ReadOnly);
        bytes = file.readAll();
        journal.discard();
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto store = std::make_unique<pelu::ConfigStore>();
        loadIn(*store, scaleFolder(keysOf(state)));
        auto journal = std::make_unique<pelu::RecoveryJournal>(*store);
        QFile file(journal->filePath());
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        file.close();
        state.ResumeTiming();
        const pelu::RecoveryJournal::Found found = journal->inspect();
        const pelu::RecoveryJournal::Replay replay = journal->replay(pelu::JournalRowRules(*store));
        state.PauseTiming();
        if (found.changes != 1 || replay.applied != 1 ||
            store->cdsConfigKeys().recordCount() != SmallConfigurations * SmallConfigurationKeys)
            state.SkipWithError("the delete was not made again");
        journal->discard();
        journal.reset();
        store.reset();
        state.ResumeTiming();
    }
}

struct Step
{
    const char *name;
    const char *benchmark;
    void (*function)(benchmark::State &);
};
const Step Steps[] = {{"load", "BM_Load", BM_Load},
                      {"save", "BM_Save", BM_Save},
                      {"keys_register_refresh", "BM_RefreshRegister", BM_RefreshRegister},
                      {"configs_import", "BM_Import", BM_Import},
                      {"csv_import", "BM_CsvImport", BM_CsvImport},
                      {"keys_find_across", "BM_FindAcross", BM_FindAcross},
                      {"keys_revoke_across", "BM_RevokeAcross", BM_RevokeAcross},
                      {"journal_replay", "BM_JournalReplay", BM_JournalReplay}};

void printGrowth(const Timings &timings)
{
    for (const Step &step : Steps) {
        Growth growth;
        for (int keys : Scales) {
            const auto found = timings.find(std::string(step.benchmark) + "/" + std::to_string(keys));
            growth.emplace_back(keys, found == timings.end() ? 0.0 : found->second);
        }
        printScaling(step.name, growth, TargetExponent);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    pelu::installDialogs(&answers());
    QTemporaryDir folder;
    g_root = folder.path();
    writeScalingStores(g_root);
    for (const Step &step : Steps) {
        // A step that starts from a fresh store loads it first, untimed: the median of three runs
        // of one at a million keys, of a few at the others.
        for (int keys : Scales) {
            benchmark::internal::Benchmark *run =
                benchmark::RegisterBenchmark(step.benchmark, step.function)->Arg(keys)->Unit(benchmark::kMillisecond);
            if (keys >= 1000000)
                run->Iterations(1)->Repetitions(3)->ReportAggregatesOnly();
            else
                run->Iterations(5);
        }
    }
    benchmark::RegisterBenchmark("BM_UndoKey", BM_UndoKey)->Arg(1000000)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_KeepBackup", BM_KeepBackup)->Arg(1000000)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_PugixmlSave", BM_PugixmlSave, scaleFolder(1000000))
        ->Arg(1000000)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(3)
        ->ReportAggregatesOnly();
    benchmark::RegisterBenchmark("BM_SaveShuffled", BM_SaveShuffled)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(3)
        ->ReportAggregatesOnly();
    benchmark::RegisterBenchmark("BM_PugixmlSaveShuffled", BM_PugixmlSave, shuffledFolder())
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(3)
        ->ReportAggregatesOnly();
    return runAndReport(argc, argv,
                        {{"store_save_1m", "BM_Save/1000000", "BM_PugixmlSave/1000000", 0, 1.2},
                         {"store_save_1m_shuffled", "BM_SaveShuffled", "BM_PugixmlSaveShuffled", 0, 1.2},
                         {"keys_undo_1m", "BM_UndoKey/1000000", "", 16.0},
                         {"backup_at_save_1m", "BM_KeepBackup/1000000", "BM_Save/1000000", 0, 0.05}},
                        printGrowth);
}
