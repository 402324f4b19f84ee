#pragma once

class QLineEdit;

namespace pelu {

class ConfigStore;

// True when the name typed in the field may name a new configuration; otherwise the warning that
// refuses it is shown and the field gets the focus back.
[[nodiscard]] bool newConfigurationNameAccepted(ConfigStore &store, QLineEdit *name);

} // namespace pelu
