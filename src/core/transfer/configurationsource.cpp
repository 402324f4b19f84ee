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
    // The rows of each configuration asked for, in a hash that the walk does not grow, so that the
    // rows' places stay put. A row names its configuration by the id of the name's text: a name is
    // looked up once rather than once per row (nothing for a configuration not asked for). An owner's
    // text is made once for the rows that share it (a key in many doors).
    QHash<QString, std::vector<DeviceKeyRecord>> keys;
    for (const QString &name : names)
        keys.insert(name, {});
    QHash<TextPool::Id, std::vector<DeviceKeyRecord> *> rowsOf;
    QHash<TextPool::Id, QString> owners;
    keyTable.forEachIndexedRow([&](RowView row) {
        const TextPool::Id nameId = row.textId(configField);
        auto rows = rowsOf.constFind(nameId);
        if (rows == rowsOf.constEnd()) {
            const auto asked = keys.find(row.text(configField).toString());
            rows = rowsOf.insert(nameId, asked == keys.end() ? nullptr : &*asked);
        }
        if (!*rows)
            return;
        const TextPool::Id ownerId = row.textId(ownerField);
        auto owner = owners.constFind(ownerId);
        if (owner == owners.constEnd())
            owner = owners.insert(ownerId, row.text(ownerField).toString());
        const CellView group = row.cell(groupField);
        (*rows)->push_back(keyToWrite(row.text(keyField).toString(), group.null ? 0 : int(group.number), *owner));
    });
    for (const ConfigurationRecord &configuration : store.settingsRows().rows()) {
        const QString name = configuration.DeviceConfigID.value_or(QString());
        if (names.contains(name) && !configurations.contains(name))
            configurations.insert(name, configurationFrom(configuration, keys.take(name)));
    }
    return configurations;
}

} // namespace pelu
