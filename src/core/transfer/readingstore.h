#pragma once

#include "deviceread.h"

namespace pelu {

class ConfigStore;

// Stores a read as a new configuration of the given name and description: its settings row, which
// becomes the current configuration, then one key row for each row of keys (KeysInDeviceFields) in
// its current order. Keys whose text fails IsValidKeyId are left out unless keepInvalidKeys.
// Throws CommandError when a value does not fit its field.
void StoreReading(ConfigStore &store, const DeviceReading &reading, const Table &keys, const QString &name,
                  const QString &description, bool keepInvalidKeys);

} // namespace pelu
