/*
 * Narrows the history to the sources of writes that a device holds, then gathers the key rows of
 * those in one pass over the key table. Each matching settings row is compared, together with its
 * keys, against the history. A name without a settings row is not reported, since the last loop
 * runs over the settings rows.
 */
#include "changedsincewrite.h"

#include "configstore.h"
#include "configurationsource.h"

#include <QHash>

namespace pelu {

QSet<QString> ConfigurationsChangedSinceWrite(ConfigStore &store, const std::vector<WriteHistoryEntry> &history)
{
    QSet<QString> written;
    for (const WriteHistoryEntry &entry : history) {
        if (entry.result.deviceHoldsIt())
            written.insert(entry.source);
    }
    QSet<QString> changed;
    if (written.isEmpty())
        return changed;
    // The key rows of those configurations, in the key list's order, as a write takes them.
    QHash<QString, std::vector<KeyRecord>> keys;
    Table &keyTable = store.cdsConfigKeys();
    const size_t configField = size_t(keyTable.fieldIndex(u"DeviceConfigID"));
    keyTable.forEachIndexedRow([&](RowView row) {
        const QString name = row[configField].toString();
        if (written.contains(name))
            keys[name].push_back(store.keyRows().of(row));
    });
    for (const ConfigurationRecord &configuration : store.settingsRows().rows()) {
        const QString name = configuration.DeviceConfigID.value_or(QString());
        if (!written.contains(name))
            continue;
        // A configuration without key rows gets an empty list here, so it is compared as one with
        // no keys.
        const std::optional<bool> differs =
            ChangedSinceLastWrite(history, name, ConfigurationToWriteFrom(configuration, keys.value(name)));
        // No answer from the comparison counts as unchanged.
        if (differs.value_or(false))
            changed.insert(name);
    }
    return changed;
}

} // namespace pelu
