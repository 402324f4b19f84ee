#pragma once

#include <QDate>
#include <QString>
#include <functional>

namespace pelu {

class ConfigStore;

// The export and import of configuration files as the main window runs them, with their dialogs.

// Beeps without a configuration; otherwise the save dialog, the file and a beep. The file written,
// empty when none was.
[[nodiscard]] QString AskAndExportCurrentConfiguration(ConfigStore &store, const QDate &today);

// The open dialog, then the import of the file chosen. The file imported, empty when none was.
[[nodiscard]] QString AskAndImportConfigurations(ConfigStore &store,
                                                 const std::function<void()> &showCurrentConfiguration);

// The import of a file already chosen (also one opened from the desktop): the question, a beep and a
// warning for each configuration skipped, then showCurrentConfiguration and a beep. False when the
// user said No.
[[nodiscard]] bool AskAndImportConfigurationFile(ConfigStore &store, const QString &fileName,
                                                 const std::function<void()> &showCurrentConfiguration);

} // namespace pelu
