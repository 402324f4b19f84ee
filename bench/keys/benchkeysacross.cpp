// Keys across configurations in the store of 200 configurations of 512 keys each: finding a key in
// every one of them against one frame at 60 Hz, revoking it from all 200 with its undo entry
// against 100 ms, checking and importing a CSV list of 100,000 lines against one second, and the
// command line's list of that store as a whole process against half a second.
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

void BM_CsvImport100k(benchmark::State &state)
{
    QByteArray file = "KeyID;Group;Owner\r\n";
    for (int line = 0; line < CsvLines; ++line)
        file += pelu::bench::validKeyId(quint64(10'000'000 + line)).toLatin1() + ";" + QByteArray::number(line % 100) +
                ";Stanar " + QByteArray::number(line) + "\r\n";
    pelu::ConfigStore target;
    target.settingsRows().append(pelu::ConfigurationRecord{.DeviceConfigID = "Uvoz", .MaxKeys = 512});
    target.cdsConfigKeys().setFilter(pelu::ConfigStore::configurationFilter("Uvoz"));
    target.cdsConfigKeys().setFiltered(true);
    pelu::KeyClipboard clipboard;
    pelu::KeyUndoList undoList;
    size_t accepted = 0;
    for (auto _ : state) {
        const pelu::KeyListImportCheck check = pelu::CheckKeyList(file, pelu::CurrentImportTarget(target));
        pelu::ImportKeyList(target, undoList, check.accepted, "stanari.csv");
        accepted = check.accepted.size();
        state.PauseTiming();
        pelu::KeyListCommands(target, clipboard, undoList).undo();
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

} // namespace

BENCHMARK(BM_FindKeyAcross)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RevokeKeyAcross)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CsvImport100k)->Unit(benchmark::kMillisecond);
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
                                      {"csv_import_100k", "BM_CsvImport100k", "", 1000.0},
                                      {"cli_list", "BM_CliList", "", 500.0}});
}
