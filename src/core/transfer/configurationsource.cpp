#include "configurationsource.h"

#include "configstore.h"

namespace pelu {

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
        keys.push_back({key.KeyID.value_or(QString()), static_cast<std::uint8_t>(key.Group.value_or(0) & 0xFF),
                        key.Owner.value_or(QString())});
    std::vector<DeviceKeyRecord> notWritten = KeyTableImage::takeRowsPastTheTable(keys);
    return {settings.DeviceModel,           settings.Mode,        settings.OnTime, settings.MinOffTime,
            KeyTableImage(std::move(keys)), std::move(notWritten)};
}

QHash<QString, ConfigurationToWrite> ConfigurationsToWrite(ConfigStore &store, const QSet<QString> &names)
{
    QHash<QString, ConfigurationToWrite> configurations;
    if (names.isEmpty())
        return configurations;
    QHash<QString, std::vector<KeyRecord>> keys;
    Table &keyTable = store.cdsConfigKeys();
    const size_t configField = size_t(keyTable.fieldIndex(u"DeviceConfigID"));
    keyTable.forEachIndexedRow([&](RowView row) {
        const QString name = row[configField].toString();
        if (names.contains(name))
            keys[name].push_back(store.keyRows().of(row));
    });
    for (const ConfigurationRecord &configuration : store.settingsRows().rows()) {
        const QString name = configuration.DeviceConfigID.value_or(QString());
        if (names.contains(name) && !configurations.contains(name))
            configurations.insert(name, ConfigurationToWriteFrom(configuration, keys.value(name)));
    }
    return configurations;
}

} // namespace pelu
