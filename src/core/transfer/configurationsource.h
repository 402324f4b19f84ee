#pragma once

#include "deviceidentity.h"
#include "devicewrite.h"
#include "records.h"
#include "tablecolumns.h"

#include <QHash>
#include <QSet>

namespace pelu {

class ConfigStore;
class Table;

// The current configuration as a write takes it: its settings row and the first 512 rows of the key
// list in the list's order, each group as its low 8 bits, the rows after them kept aside as not
// written. Nothing for the model when the store holds no configuration.
ConfigurationToWrite CurrentConfigurationToWrite(ConfigStore &store);

// What a write of the configuration of this name expects of the device: the names of the store's
// other configurations, and that the configuration the device last took counts.
DeviceExpectation ExpectationOfWrite(ConfigStore &store, const QString &name);

// A configuration to write from its settings row and its key rows in list order, taken as above.
ConfigurationToWrite ConfigurationToWriteFrom(const ConfigurationRecord &settings, const std::vector<KeyRecord> &rows);

// The same from key rows already taken as a write takes them.
ConfigurationToWrite ConfigurationToWriteFrom(const ConfigurationRecord &settings, std::vector<DeviceKeyRecord> keys);

// The configurations of these names that the store holds, each as a write takes it (with its key
// rows in the key list's order).
QHash<QString, ConfigurationToWrite> ConfigurationsToWrite(ConfigStore &store, const QSet<QString> &names);

// The rows of the store's key table as a write takes them, the fields found once, for one walk over
// the table while it does not change.
class KeyRowsToWrite
{
public:
    explicit KeyRowsToWrite(const Table &keys);

    // The row's configuration name, and the id of that text in the table (the same for every row of
    // the name during the walk).
    QStringView configuration(RowView row) const { return row.text(m_configuration); }
    TextPool::Id configurationId(RowView row) const { return row.textId(m_configuration); }
    // The row as a write takes it. An owner's text is made once for the rows that share it.
    DeviceKeyRecord record(RowView row);
    // Whether the row is the record as a write takes it, without making its texts.
    bool holds(RowView row, const DeviceKeyRecord &record) const;

private:
    std::uint8_t groupOf(RowView row) const;

    std::size_t m_configuration;
    std::size_t m_key;
    std::size_t m_group;
    std::size_t m_owner;
    QHash<TextPool::Id, QString> m_owners;
};

} // namespace pelu
