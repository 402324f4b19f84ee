#include "readingstore.h"

#include "configstore.h"
#include "keyid.h"

namespace pelu {

void StoreReading(ConfigStore &store, const DeviceReading &reading, const Table &keys, const QString &name,
                  const QString &description, bool keepInvalidKeys)
{
    std::vector<KeyRecord> keyRows;
    for (int row = 0; row < keys.recordCount(); ++row) {
        const QString keyId = keys.valueAt(row, 0).toString();
        if (keepInvalidKeys || IsValidKeyId(keyId))
            keyRows.push_back({name, keyId, keys.valueAt(row, 1).toInt(), keys.valueAt(row, 2).toString()});
    }
    const ChangeLabel label(store.sessionChanges(),
                            reading.identification.isEmpty()
                                ? QStringLiteral("citanje iz uredjaja")
                                : QStringLiteral("citanje iz uredjaja %1").arg(reading.identification));
    store.settingsRows().append(ConfigurationRecord{name, description, reading.model, reading.maxKeys, reading.mode,
                                                    reading.onTime, reading.minOffTime});
    store.keyRows().append(keyRows);
}

} // namespace pelu
