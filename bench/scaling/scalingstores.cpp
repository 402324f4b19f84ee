/*
 * Writes the folders of configuration stores that the scaling measurements run on, and points a
 * ConfigStore at one of them. writeScalingStores sets the root that both folder functions build
 * on, so it has to run before them. It passes one seeded generator through every store and import
 * file in turn, so the order of its calls decides which keys each one gets. Writing and loading
 * both change the process's current folder.
 */
#include "scalingstores.h"

#include "datapacket.h"

#include <QDir>
#include <QStringList>

namespace pelu::bench {

namespace {

QString g_root;

QString smallName(int number)
{
    return QStringLiteral("Mala %1").arg(number);
}

// A store in the folder: the small configurations and, with largestKeys, the largest one.
void writeStore(const QString &folder, int largestKeys, QRandomGenerator &random)
{
    QDir().mkpath(folder);
    // LoadStore and SaveStore take no path, so the folder is made current first. It stays current
    // after the return, so the root has to be an absolute path: a relative one would be resolved
    // against the previous store's folder.
    QDir::setCurrent(folder);
    ConfigStore store;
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
    ConfigStore rows;
    Table &file = rows.cdsConfigs();
    file.createDataSet();
    rows.stagedSettingsRows().append(configuration(Largest, 65535));
    rows.stagedKeyRows().append(keys(Largest, largestKeys, random));
    savePacketFile(file, folder + u'/' + ImportFile);
}

} // namespace

void writeScalingStores(const QString &root)
{
    g_root = root;
    // The fixed seed gives the same keys on every run, so timings of different runs are taken over
    // the same data.
    QRandomGenerator random(20240131);
    writeStore(smallStoreFolder(), 0, random);
    for (int keys : Scales) {
        writeStore(scaleFolder(keys), keys, random);
        writeImportFile(scaleFolder(keys), keys, random);
    }
}

QString scaleFolder(int keys)
{
    return g_root + QStringLiteral("/keys-%1").arg(keys);
}

QString smallStoreFolder()
{
    return g_root + QStringLiteral("/small");
}

ConfigurationRecord configuration(const QString &name, int maxKeys)
{
    return {.DeviceConfigID = name,
            .Memo = QStringLiteral("Objekat\r\nUlaz \"B\""),
            .DeviceModel = QStringLiteral("PELU-20USB"),
            .MaxKeys = maxKeys,
            .Mode = 1,
            .OnTime = 50,
            .MinOffTime = 20};
}

std::vector<KeyRecord> keys(const QString &name, int count, QRandomGenerator &random)
{
    static const QStringList first = QString::fromUtf8("Đorđe Šćepan Čedomir Žarko Ljiljana Ana Petar Milica Jelena "
                                                       "Marko Nikola Zoran Ivana Luka Sanja Vuk Olga Dragan")
                                         .split(u' ');
    static const QStringList last = QString::fromUtf8("Šćepanović Đurić Čolić Žižić O'Brien Petrović Kovač Ilić "
                                                      "Savić Lazić Kostić Simić Vasić Marković Pavlović")
                                        .split(u' ');
    std::vector<KeyRecord> rows;
    rows.reserve(size_t(count));
    // Stops one short of count to leave room for the lost key: 100 gives 99 random keys, 1 gives
    // none. Random identifiers end in "-01", as in "0A-0000000000FF-01" for 10 and 255, so none
    // can equal LostKey.
    for (int k = 0; k + 1 < count; ++k)
        rows.push_back({.DeviceConfigID = name,
                        .KeyID = QStringLiteral("%1-%2-01")
                                     .arg(random.bounded(256), 2, 16, QLatin1Char('0'))
                                     .arg(random.generate64() & 0xFFFFFFFFFFFFull, 12, 16, QLatin1Char('0'))
                                     .toUpper(),
                        .Group = int(random.bounded(100)),
                        .Owner = first.at(random.bounded(first.size())) + u' ' + last.at(random.bounded(last.size()))});
    if (count > 0)
        rows.push_back({.DeviceConfigID = name, .KeyID = LostKey, .Group = 99, .Owner = QStringLiteral("Zoran")});
    return rows;
}

void loadIn(ConfigStore &store, const QString &folder)
{
    QDir::setCurrent(folder);
    store.LoadStore();
}

void showConfiguration(ConfigStore &store, const QString &name)
{
    Table &settings = store.cdsConfigSettings();
    // The scan goes on after a match, so the last of several equal names would win; with no match
    // the current row stays as it was, while the key filter below is set all the same.
    for (int row = 0; row < settings.recordCount(); ++row) {
        if (store.settingsRows().at(row).DeviceConfigID == name)
            settings.moveTo(row);
    }
    store.cdsConfigKeys().setFilter(ConfigStore::configurationFilter(name));
    store.cdsConfigKeys().setFiltered(true);
}

} // namespace pelu::bench
