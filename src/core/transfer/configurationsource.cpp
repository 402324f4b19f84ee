/*
 * Turns rows of the store into what a write sends: settings, the key rows that fit the device's
 * table and the rows left out. Key rows come either as KeyRecords already in list order or from a
 * walk over the key table through KeyRowsToWrite, and both ways end in the overload that takes
 * DeviceKeyRecords. Both fold the group with groupToWrite and count a null group as 0, so a row
 * gives the same group whichever way it came.
 */
#include "configurationsource.h"

#include "configstore.h"

namespace pelu {

namespace {

// A group as a write takes it: its low 8 bits.
std::uint8_t groupToWrite(int group)
{
    // Group 256 becomes 0, 257 becomes 1 and -1 becomes 255.
    return static_cast<std::uint8_t>(group & 0xFF);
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
        // A null name counts as the empty one, here and in ConfigurationsToWrite.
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
        keys.push_back(
            {key.KeyID.value_or(QString()), groupToWrite(key.Group.value_or(0)), key.Owner.value_or(QString())});
    return ConfigurationToWriteFrom(settings, std::move(keys));
}

ConfigurationToWrite ConfigurationToWriteFrom(const ConfigurationRecord &settings, std::vector<DeviceKeyRecord> keys)
{
    // Must run before the keys are moved into the image below: it shortens them to what the table
    // holds and hands back the rest.
    std::vector<DeviceKeyRecord> notWritten = KeyTableImage::takeRowsPastTheTable(keys);
    return {settings.DeviceModel,           settings.Mode,        settings.OnTime, settings.MinOffTime,
            KeyTableImage(std::move(keys)), std::move(notWritten)};
}

QHash<QString, ConfigurationToWrite> ConfigurationsToWrite(ConfigStore &store, const QSet<QString> &names)
{
    QHash<QString, ConfigurationToWrite> configurations;
    if (names.isEmpty())
        return configurations;
    KeyRowsToWrite keyRows(store.cdsConfigKeys());
    // The rows of each configuration asked for, in a hash that the walk does not grow, so that the
    // rows' places stay put. A name is looked up once by its text's id rather than once per row
    // (nothing for a configuration not asked for).
    QHash<QString, std::vector<DeviceKeyRecord>> keys;
    for (const QString &name : names)
        keys.insert(name, {});
    QHash<TextPool::Id, std::vector<DeviceKeyRecord> *> rowsOf;
    store.cdsConfigKeys().forEachIndexedRow([&](RowView row) {
        const TextPool::Id nameId = keyRows.configurationId(row);
        // The answer is kept for names not asked for as well, so 300 rows of one name cost one
        // text and one lookup in keys.
        auto rows = rowsOf.constFind(nameId);
        if (rows == rowsOf.constEnd()) {
            const auto asked = keys.find(keyRows.configuration(row).toString());
            rows = rowsOf.insert(nameId, asked == keys.end() ? nullptr : &*asked);
        }
        if (*rows)
            (*rows)->push_back(keyRows.record(row));
    });
    // Taking from keys is allowed only now that the walk is over and the pointers in rowsOf are no
    // longer used. When two settings rows share a name the first wins; a name without a settings
    // row is absent from the result.
    for (const ConfigurationRecord &configuration : store.settingsRows().rows()) {
        const QString name = configuration.DeviceConfigID.value_or(QString());
        if (names.contains(name) && !configurations.contains(name))
            configurations.insert(name, ConfigurationToWriteFrom(configuration, keys.take(name)));
    }
    return configurations;
}

KeyRowsToWrite::KeyRowsToWrite(const Table &keys)
    : m_configuration(std::size_t(keys.fieldIndex(u"DeviceConfigID"))), m_key(std::size_t(keys.fieldIndex(u"KeyID"))),
      m_group(std::size_t(keys.fieldIndex(u"Group"))), m_owner(std::size_t(keys.fieldIndex(u"Owner")))
{
}

std::uint8_t KeyRowsToWrite::groupOf(RowView row) const
{
    const CellView group = row.cell(m_group);
    return groupToWrite(group.null ? 0 : int(group.number));
}

DeviceKeyRecord KeyRowsToWrite::record(RowView row)
{
    // Records of one owner share a single string. The ids stand for texts of the table as it is
    // during the walk, so the object must not outlive a change of the table.
    const TextPool::Id ownerId = row.textId(m_owner);
    auto owner = m_owners.constFind(ownerId);
    if (owner == m_owners.constEnd())
        owner = m_owners.insert(ownerId, row.text(m_owner).toString());
    return {row.text(m_key).toString(), groupOf(row), *owner};
}

bool KeyRowsToWrite::holds(RowView row, const DeviceKeyRecord &record) const
{
    // Has to compare the same fields, folded the same way, as record() fills; a field added there
    // belongs here too.
    return row.text(m_key) == record.KeyID && groupOf(row) == record.Group && row.text(m_owner) == record.Owner;
}

} // namespace pelu
