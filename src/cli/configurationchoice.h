#pragma once

#include <QString>

namespace pelu {

class ConfigStore;

// Makes the named configuration current and the key list show its keys, as the window does.
// Throws CommandError when no configuration has that name.
void SelectConfiguration(ConfigStore &store, const QString &name);

} // namespace pelu
