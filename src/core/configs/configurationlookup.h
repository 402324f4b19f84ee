#pragma once

#include <QString>

namespace pelu {

class ConfigStore;

// Makes the first configuration of this name the current row of the settings table; false, with
// nothing moved, when no configuration has that name.
[[nodiscard]] bool MoveToConfiguration(ConfigStore &store, const QString &name);

} // namespace pelu
