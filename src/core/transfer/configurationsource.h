#pragma once

#include "devicewrite.h"

namespace pelu {

class ConfigStore;

// The current configuration as a write takes it: its settings row and the first 512 rows of the key
// list in the list's order, each group as its low 8 bits. Nothing for the model when the store holds
// no configuration.
ConfigurationToWrite CurrentConfigurationToWrite(ConfigStore &store);

} // namespace pelu
