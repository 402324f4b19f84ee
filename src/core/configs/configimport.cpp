#include "configimport.h"

#include "configfile.h"
#include "configstore.h"
#include "dialogs.h"
#include "exchangefolder.h"
#include "longwork.h"
#include "tableguards.h"

#include <QHash>
#include <QSet>
#include <optional>

namespace pelu {

namespace {

const QString kImportWork = QStringLiteral("Uvoz konfiguracija...");

QString question(qsizetype configurationCount)
{
    return QStringLiteral("Procitan je konfiguracioni fajl u kojem\rse nalazi ukupno ") +
           QString::number(configurationCount) +
           QStringLiteral(" konfiguracija!\r\rZelite li da nastavite sa ucitavanjem");
}

QString existingNameWarning(const QString &name)
{
    return QStringLiteral("U listi konfiguracija vec postoji konfiguracija sa imenom:\r\r\"") + name +
           QStringLiteral("\"\r\rUcitavanje konfiguracije je obustavljeno!");
}

QString nameOf(const std::optional<QString> &name)
{
    return name.value_or(QString());
}

// The names of the store's configurations as the name test compares them, letter case ignored.
class NamesInStore
{
public:
    explicit NamesInStore(ConfigStore &store) : m_store(store)
    {
        for (const ConfigurationRecord &configuration : store.settingsRows().rows())
            add(nameOf(configuration.DeviceConfigID));
    }

    bool contains(const QString &name) const { return m_folded.contains(name.toCaseFolded()); }
    void add(const QString &name) { m_folded.insert(name.toCaseFolded()); }

    // Makes the first configuration of this name in the list's order current.
    void makeCurrent(const QString &name) const
    {
        Table &settings = m_store.cdsConfigSettings();
        for (int row = 0; row < settings.recordCount(); ++row) {
            if (nameOf(m_store.settingsRows().at(row).DeviceConfigID).compare(name, Qt::CaseInsensitive) == 0) {
                settings.moveTo(row);
                return;
            }
        }
    }

private:
    ConfigStore &m_store;
    QSet<QString> m_folded;
};

// The file's key rows by the exact name they carry, each group in file order: one pass over the
// file, however many configurations it holds.
QHash<QString, std::vector<KeyRecord>> keysByName(std::vector<KeyRecord> keys)
{
    QHash<QString, std::vector<KeyRecord>> groups;
    for (KeyRecord &key : keys)
        groups[nameOf(key.DeviceConfigID)].push_back(std::move(key));
    return groups;
}

} // namespace

void ImportConfigurations(ConfigStore &store, const std::function<void()> &showCurrentConfiguration)
{
    const QString folder = CreateExchangeFolder(store);
    const QString fileName = dialogs().openFileName({.title = QStringLiteral("Ucitaj konfiguraciju sa diska:"),
                                                     .folder = folder,
                                                     .fileName = {},
                                                     .filter = kConfigFileFilter,
                                                     .defaultSuffix = kConfigFileSuffix});
    if (!fileName.isEmpty())
        ImportConfigurationFile(store, fileName, showCurrentConfiguration);
}

void ImportConfigurationFile(ConfigStore &store, const QString &fileName,
                             const std::function<void()> &showCurrentConfiguration)
{
    Table &file = store.cdsConfigs();
    file.close();
    TableClosing fileClosing(file);
    {
        const LongWork work(kImportWork);
        LoadConfigurationFile(file, fileName);
    }
    file.setFilter(ConfigStore::settingsFilter());
    file.setFiltered(true);
    const std::vector<ConfigurationRecord> configurations = store.stagedSettingsRows().rows();
    if (!dialogs().confirm(question(qsizetype(configurations.size()))))
        return;
    file.setFilter(ConfigStore::keysFilter());
    QHash<QString, std::vector<KeyRecord>> keys;
    {
        const LongWork work(kImportWork);
        keys = keysByName(store.stagedKeyRows().rows());
    }
    file.setFiltered(false);

    // The keys of the imported configurations go in at once, or before a warning shows the store.
    std::vector<KeyRecord> importedKeys;
    const auto addImportedKeys = [&] {
        const LongWork work(kImportWork);
        store.keyRows().append(importedKeys);
        importedKeys.clear();
    };
    NamesInStore names(store);
    {
        // The main window follows the current configuration once at the end, not at every one added.
        std::optional<ControlsSuspension> quiet(std::in_place, store.cdsConfigSettings());
        for (const ConfigurationRecord &configuration : configurations) {
            const QString name = nameOf(configuration.DeviceConfigID);
            if (names.contains(name)) {
                addImportedKeys();
                quiet.reset();
                names.makeCurrent(name);
                dialogs().beep();
                dialogs().warning(existingNameWarning(name));
                quiet.emplace(store.cdsConfigSettings());
                continue;
            }
            store.settingsRows().append(configuration);
            names.add(name);
            if (const auto group = keys.find(name); group != keys.end()) {
                importedKeys.insert(importedKeys.end(), std::make_move_iterator(group->begin()),
                                    std::make_move_iterator(group->end()));
                keys.erase(group);
            }
        }
        addImportedKeys();
    }
    file.close();
    showCurrentConfiguration();
    dialogs().beep();
}

} // namespace pelu
