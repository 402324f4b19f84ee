// Keys across configurations in the store of 200 configurations of 512 keys each: finding a key in
// every one of them against one frame at 60 Hz, revoking it from all 200 with its undo entry
// against 100 ms, checking a CSV list of 100,000 lines against one second and importing one of 512
// lines into a configuration with room against 100 ms, and the command line's list of that store as
// a whole process against half a second, beside a process that reads the same file whole (cat).
#include "benchreport.h"
#include "configstore.h"
#include "keylistcommands.h"
#include "keylistimport.h"
#include "keysacross.h"
#include "printeddialogs.h"
#include "validkeyid.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int Configurations = 200;
constexpr int KeysPerConfiguration = 512;
constexpr int CsvLines = 100000;

QString configurationName(int number)
{
    return QStringLiteral("Konfiguracija %1").arg(number, 3, 10, QLatin1Char('0'));
}

// The store, in the working folder; the lost key is the last of every configuration's list.
pelu::ConfigStore *store = nullptr;
const QString kLost = pelu::bench::validKeyId(0xFFFFFF);

void fillStore(pelu::ConfigStore &target)
{
    std::vector<pelu::ConfigurationRecord> configurations;
    std::vector<pelu::KeyRecord> keys;
    for (int number = 0; number < Configurations; ++number) {
        // One text for the name, shared by its rows, as a loaded store holds it.
        const QString name = configurationName(number);
        configurations.push_back({.DeviceConfigID = name,
                                  .DeviceModel = "PELU-20USB",
                                  .MaxKeys = 512,
                                  .Mode = 1,
                                  .OnTime = 3,
                                  .MinOffTime = 10});
        for (int key = 1; key < KeysPerConfiguration; ++key)
            keys.push_back({.DeviceConfigID = name,
                            .KeyID = pelu::bench::validKeyId(quint64(number * KeysPerConfiguration + key)),
                            .Group = key % 100,
                            .Owner = QStringLiteral("Stanar %1").arg(key)});
        keys.push_back({.DeviceConfigID = name, .KeyID = kLost, .Group = 99, .Owner = "Zoran"});
    }
    target.settingsRows().append(configurations);
    target.keyRows().append(keys);
    target.cdsConfigKeys().mergeChangeLog();
    target.cdsConfigKeys().setFilter(pelu::ConfigStore::configurationFilter(configurationName(0)));
    target.cdsConfigKeys().setFiltered(true);
}

void BM_FindKeyAcross(benchmark::State &state)
{
    size_t found = 0;
    for (auto _ : state)
        found = pelu::FindKeyAcross(*store, kLost).size();
    if (found != size_t(Configurations))
        state.SkipWithError("the key was not found in every configuration");
}

void BM_RevokeKeyAcross(benchmark::State &state)
{
    pelu::KeyClipboard clipboard;
    pelu::KeyUndoList undoList;
    size_t changed = 0;
    for (auto _ : state) {
        changed = pelu::RevokeKeyAcross(*store, undoList, kLost).size();
        state.PauseTiming();
        pelu::KeyListCommands(*store, clipboard, undoList).undo();
        state.ResumeTiming();
    }
    if (changed != size_t(Configurations) || pelu::FindKeyAcross(*store, kLost).size() != size_t(Configurations))
        state.SkipWithError("the revoke or its undo missed a configuration");
}

QByteArray csvList(int lines)
{
    QByteArray file = "KeyID;Group;Owner\r\n";
    for (int line = 0; line < lines; ++line)
        file += pelu::bench::validKeyId(quint64(10'000'000 + line)).toLatin1() + ";" + QByteArray::number(line % 100) +
                ";Stanar " + QByteArray::number(line) + "\r\n";
    return file;
}

// A configuration of the store with room for 512 keys, current and shown.
void showImportTarget()
{
    const QString name = QStringLiteral("Uvoz");
    if (!store->cdsConfigSettings().anyStoredRowMatches(pelu::ConfigStore::configurationFilter(name)))
        store->settingsRows().append(pelu::ConfigurationRecord{.DeviceConfigID = name, .MaxKeys = 512});
    store->cdsConfigKeys().setFilter(pelu::ConfigStore::configurationFilter(name));
    store->cdsConfigKeys().setFiltered(true);
}

// The check of a list of 100,000 lines against the configuration and the store: what goes in
// (512, for the room) and what does not.
void BM_CsvCheck100k(benchmark::State &state)
{
    const QByteArray file = csvList(CsvLines);
    showImportTarget();
    size_t accepted = 0;
    for (auto _ : state)
        accepted = pelu::CheckKeyList(file, pelu::CurrentImportTarget(*store)).accepted.size();
    if (accepted != 512)
        state.SkipWithError("the check did not fill the configuration");
}

// A list of 512 lines checked and imported into the configuration with room for them.
void BM_CsvImport512(benchmark::State &state)
{
    const QByteArray file = csvList(512);
    showImportTarget();
    pelu::KeyClipboard clipboard;
    pelu::KeyUndoList undoList;
    size_t accepted = 0;
    for (auto _ : state) {
        const pelu::KeyListImportCheck check = pelu::CheckKeyList(file, pelu::CurrentImportTarget(*store));
        pelu::ImportKeyList(*store, undoList, check.accepted, "stanari.csv");
        accepted = check.accepted.size();
        state.PauseTiming();
        pelu::KeyListCommands(*store, clipboard, undoList).undo();
        state.ResumeTiming();
    }
    if (accepted != 512)
        state.SkipWithError("the import did not fill the configuration");
}

void BM_CliList(benchmark::State &state)
{
    const QString admin = QStringLiteral(PELU_ADMIN_PATH);
    QByteArray out;
    for (auto _ : state) {
        QProcess process;
        process.start(admin, {QStringLiteral("list")});
        process.waitForFinished(30000);
        out = process.readAllStandardOutput();
    }
    if (out.count('\n') != Configurations)
        state.SkipWithError("list did not print every configuration");
}

// The peer of the list: a process that reads the same store file whole.
void BM_CatStoreFile(benchmark::State &state)
{
    for (auto _ : state) {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(QStringLiteral("cat"), {QStringLiteral("data/Database.xml")});
        process.waitForFinished(30000);
        if (process.exitCode() != 0)
            state.SkipWithError("cat could not read the store");
    }
}

} // namespace

BENCHMARK(BM_FindKeyAcross)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RevokeKeyAcross)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CsvCheck100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CsvImport512)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CatStoreFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CliList)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    pelu::bench::PrintedDialogs dialogs;
    pelu::installDialogs(&dialogs);
    QTemporaryDir folder;
    QDir::setCurrent(folder.path());
    pelu::ConfigStore keys;
    keys.LoadStore();
    fillStore(keys);
    // The list reads the saved store; a look takes no lock, so the store may stay loaded here.
    keys.SaveStore();
    store = &keys;
    return pelu::bench::runAndReport(argc, argv,
                                     {{"keys_find_across", "BM_FindKeyAcross", "", 16.0},
                                      {"keys_revoke_across", "BM_RevokeKeyAcross", "", 100.0},
                                      {"csv_check_100k", "BM_CsvCheck100k", "", 1000.0},
                                      {"csv_import_512", "BM_CsvImport512", "", 100.0},
                                      {"cli_list", "BM_CliList", "BM_CatStoreFile", 500.0}});
}
