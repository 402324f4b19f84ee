#pragma once

#include <QString>
#include <optional>

namespace pelu {

class ConfigStore;

// Configurations are told apart by name, so a new one may bear neither an empty name nor the name
// of another in any letter case. The warning that refuses the name, naming the configuration that
// bears it; nothing when the name can be given.
[[nodiscard]] std::optional<QString> RefusedNameWarning(ConfigStore &store, const QString &name);

} // namespace pelu
