#include "configurationsource.h"

#include "configstore.h"

namespace pelu {

namespace {

// A key row as a write takes it: the group as its low 8 bits.
DeviceKeyRecord keyToWrite(QString key, int group, QString owner)
{
    return {std::move(key), static_cast<std::uint8_t>(group & 0xFF), std::move(owner)};
}

ConfigurationToWrite configurationFrom(const ConfigurationRecord &settings, std::vector<DeviceKeyRecord> keys)
{
    std::vector<DeviceKeyRecord> notWritten = KeyTableImage::takeRowsPastTheTable(keys);
    return {settings.DeviceModel,           settings.Mode,        settings.OnTime, settings.MinOffTime,
            KeyTableImage(std::move(keys)), std::move(notWritten)};
}

} // namespace

ConfigurationToWrite CurrentConfigurationToWrite(ConfigStore &store)
{
    const ConfigurationRecord settings = store.settingsRows().current();
    return ConfigurationToWriteFrom(settings, store.keyRows().rows());
}

DeviceExpectation ExpectationOfWrite(ConfigStore &store, const QString &name)
{
    DeviceExpectation expected;
    for (const ConfigurationRecord &configuration : store.settingsRows().rows()) {
        const QString other = configuration.DeviceConfigID.value_or(QString());
        if (other != name)
            expected.otherConfigurations << other;
    }
    return expected;
}

ConfigurationToWrite ConfigurationToWriteFrom(const ConfigurationRecord &settings, const std::vector<KeyRecord> &rows)
{
    std::vector<DeviceKeyRecord> keys;
    keys.reserve(rows.size());
    for (const KeyRecord &key : rows)
        keys.push_back(keyToWrite(key.KeyID.value_or(QString()), key.Group.value_or(0), key.Owner.value_or(QString())));
    return configurationFrom(settings, std::move(keys));
}

QHash<QString, ConfigurationToWrite> ConfigurationsToWrite(ConfigStore &store, const QSet<QString> &names)
{
    QHash<QString, ConfigurationToWrite> configurations;
    if (names.isEmpty())
        return configurations;
    const Table &keyTable = store.cdsConfigKeys();
    const auto field = [&keyTable](QStringView name) { return size_t(keyTable.fieldIndex(name)); };
    const size_t configField = field(u"DeviceConfigID");
    const size_t keyField = field(u"KeyID");
    const size_t groupField = field(u"Group");
    const size_t ownerField = field(u"Owner");
    // The rows of each configuration asked for. A row names its configuration by the id of the name's
    // text, so that a name is looked up once rather than once per row; -1 for a configuration not
    // asked for. An owner's text is made once for the rows it shares (a key in many doors).
    std::vector<std::pair<QString, std::vector<DeviceKeyRecord>>> collected;
    QHash<TextPool::Id, int> collectedOf;
    QHash<TextPool::Id, QString> owners;
    keyTable.forEachIndexedRow([&](RowView row) {
        const TextPool::Id nameId = row.textId(configField);
        auto place = collectedOf.constFind(nameId);
        if (place == collectedOf.constEnd()) {
            QString name = row.text(configField).toString();
            const bool asked = names.contains(name);
            if (asked)
                collected.push_back({std::move(name), {}});
            place = collectedOf.insert(nameId, asked ? int(collected.size()) - 1 : -1);
        }
        if (*place < 0)
            return;
        const TextPool::Id ownerId = row.textId(ownerField);
        auto owner = owners.constFind(ownerId);
        if (owner == owners.constEnd())
            owner = owners.insert(ownerId, row.text(ownerField).toString());
        const CellView group = row.cell(groupField);
        collected[size_t(*place)].second.push_back(
            keyToWrite(row.text(keyField).toString(), group.null ? 0 : int(group.number), *owner));
    });
    QHash<QString, std::vector<DeviceKeyRecord>> keys;
    for (auto &[name, rows] : collected)
        keys.insert(name, std::move(rows));
    for (const ConfigurationRecord &configuration : store.settingsRows().rows()) {
        const QString name = configuration.DeviceConfigID.value_or(QString());
        if (names.contains(name) && !configurations.contains(name))
            configurations.insert(name, configurationFrom(configuration, keys.take(name)));
    }
    return configurations;
}

} // namespace pelu
