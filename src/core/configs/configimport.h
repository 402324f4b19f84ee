#pragma once

#include <QString>
#include <functional>

namespace pelu {

class ConfigStore;

// Adds the configurations of a file chosen in the open dialog (which opens in the exchange folder)
// to the store, after a question that tells how many the file holds. A configuration whose name is
// already in the store, letter case ignored, is skipped with a beep and a warning and becomes the
// current one; the others are added in file order, each with the key rows of its name, and the last
// added becomes current. At the end showCurrentConfiguration refreshes the main window and a beep
// sounds. The scratch table holds the file and is left empty and closed. Throws CommandError when
// the exchange folder cannot be made or the file is no data packet of store rows; nothing is
// imported then.
void ImportConfigurations(ConfigStore &store, const std::function<void()> &showCurrentConfiguration);

// The same import of a file already chosen (a file opened from the desktop): from the question on.
void ImportConfigurationFile(ConfigStore &store, const QString &fileName,
                             const std::function<void()> &showCurrentConfiguration);

} // namespace pelu
