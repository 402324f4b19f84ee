#pragma once

#include "deviceidentity.h"
#include "devicewrite.h"
#include "records.h"

#include <QHash>
#include <QSet>

namespace pelu {

class ConfigStore;

// The current configuration as a write takes it: its settings row and the first 512 rows of the key
// list in the list's order, each group as its low 8 bits, the rows after them kept aside as not
// written. Nothing for the model when the store holds no configuration.
ConfigurationToWrite CurrentConfigurationToWrite(ConfigStore &store);

// What a write of the configuration of this name expects of the device: the names of the store's
// other configurations, and that the configuration the device last took counts.
DeviceExpectation ExpectationOfWrite(ConfigStore &store, const QString &name);

// A configuration to write from its settings row and its key rows in list order, taken as above.
ConfigurationToWrite ConfigurationToWriteFrom(const ConfigurationRecord &settings, const std::vector<KeyRecord> &rows);

// The configurations of these names that the store holds, each as a write takes it (with its key
// rows in the key list's order).
QHash<QString, ConfigurationToWrite> ConfigurationsToWrite(ConfigStore &store, const QSet<QString> &names);

} // namespace pelu
