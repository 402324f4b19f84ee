#include "configimport.h"

#include "configfile.h"
#include "configstore.h"
#include "exchangefolder.h"
#include "longwork.h"
#include "tableguards.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <optional>
#include <utility>
#include <vector>

namespace pelu {

namespace {

const QString kImportWork = QStringLiteral("Uvoz konfiguracija...");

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

// The file's key rows (its view) by the exact name they carry, each group in file order, read in
// place: one pass over the file, however many configurations it holds, and one look-up per name.
class FileKeys
{
public:
    FileKeys(const Table &file, const QList<FieldDef> &keyFields) : m_file(file)
    {
        for (const FieldDef &field : keyFields)
            m_fileFieldOf.push_back(size_t(file.fieldIndex(field.name)));
        const size_t nameField = size_t(file.fieldIndex(u"DeviceConfigID"));
        std::vector<int> groupOfText; // per id of the file's name texts, -1 until met
        file.forEachViewRow([&](RowView row) {
            const TextPool::Id text = row.textId(nameField);
            if (text >= groupOfText.size())
                groupOfText.resize(text + 1, -1);
            int &group = groupOfText[text];
            if (group < 0) {
                const QString name = row.text(nameField).toString();
                group = m_groupOfName.value(name, int(m_groups.size()));
                if (size_t(group) == m_groups.size()) {
                    m_groupOfName.insert(name, group);
                    m_groups.emplace_back();
                }
            }
            m_groups[size_t(group)].push_back(row.rowId());
        });
    }

    // Adds the key rows of this name, in file order, to keys; a second configuration of the name
    // gets none.
    void take(const QString &name, TableColumns &keys)
    {
        const auto group = m_groupOfName.find(name);
        if (group == m_groupOfName.end())
            return;
        std::vector<CellView> cells(m_fileFieldOf.size());
        BatchedRows batched(keys);
        for (int rowId : m_groups[size_t(*group)]) {
            const RowView row = m_file.storedRow(rowId);
            for (size_t field = 0; field < cells.size(); ++field)
                cells[field] = row.cell(m_fileFieldOf[field]);
            batched.append(cells);
        }
        batched.flush();
        m_groups[size_t(*group)] = {};
        m_groupOfName.erase(group);
    }

private:
    const Table &m_file;
    std::vector<size_t> m_fileFieldOf; // per key field, the file's field
    QHash<QString, int> m_groupOfName;
    std::vector<std::vector<int>> m_groups; // row ids
};

} // namespace

FileDialogRequest ImportFileRequest(ConfigStore &store)
{
    return {.title = QStringLiteral("Ucitaj konfiguraciju sa diska:"),
            .folder = CreateExchangeFolder(store),
            .fileName = {},
            .filter = kConfigFileFilter,
            .defaultSuffix = kConfigFileSuffix};
}

ConfigurationImport::ConfigurationImport(ConfigStore &store, const QString &fileName)
    : m_store(store), m_fileClosing(store.cdsConfigs()), m_fileName(QFileInfo(fileName).fileName())
{
    Table &file = store.cdsConfigs();
    file.close();
    {
        const LongWork work(kImportWork);
        LoadConfigurationFile(file, fileName);
    }
    file.setFilter(ConfigStore::settingsFilter());
    file.setFiltered(true);
    m_configurations = store.stagedSettingsRows().rows();
}

ConfigurationImport::~ConfigurationImport() = default;

QString ConfigurationImport::question() const
{
    return QStringLiteral("Procitan je konfiguracioni fajl u kojem\rse nalazi ukupno ") +
           QString::number(qsizetype(m_configurations.size())) +
           QStringLiteral(" konfiguracija!\r\rZelite li da nastavite sa ucitavanjem");
}

void ConfigurationImport::apply(const std::function<void(const QString &warning)> &skipped)
{
    Table &file = m_store.cdsConfigs();
    file.setFilter(ConfigStore::keysFilter());
    Table &storeKeys = m_store.cdsConfigKeys();
    std::optional<FileKeys> keys;
    {
        const LongWork work(kImportWork);
        keys.emplace(file, storeKeys.fields());
    }
    file.setFiltered(false);

    // The keys of the imported configurations go in at once, or before a warning shows the store.
    TableColumns importedKeys(storeKeys.fields());
    const auto addImportedKeys = [&] {
        const LongWork work(kImportWork);
        storeKeys.insertRows(std::exchange(importedKeys, TableColumns(storeKeys.fields())));
    };
    NamesInStore names(m_store);
    const ChangeLabel label(m_store.sessionChanges(), QStringLiteral("uvoz iz datoteke %1").arg(m_fileName));
    {
        // The main window follows the current configuration once at the end, not at every one added.
        std::optional<ControlsSuspension> quiet(std::in_place, m_store.cdsConfigSettings());
        for (const ConfigurationRecord &configuration : m_configurations) {
            const QString name = nameOf(configuration.DeviceConfigID);
            if (names.contains(name)) {
                addImportedKeys();
                quiet.reset();
                names.makeCurrent(name);
                skipped(existingNameWarning(name));
                quiet.emplace(m_store.cdsConfigSettings());
                continue;
            }
            m_store.settingsRows().append(configuration);
            names.add(name);
            keys->take(name, importedKeys);
        }
        addImportedKeys();
    }
    file.close();
}

} // namespace pelu
