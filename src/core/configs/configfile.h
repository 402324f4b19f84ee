#pragma once

#include <QString>

namespace pelu {

class Table;

// The message of a configuration file that cannot be read: "Greska pri ucitavanju: <path>\rNemoguce je
// ucitati konfiguraciju!".
QString ConfigurationFileLoadError(const QString &filePath);

// Loads a configuration file into a table of store rows (closed before). Only a plain file is read: a
// named pipe would wait for a writer for ever, a device never end. Throws CommandError with the
// message above when the file is no data packet of store rows; the table is then left closed.
void LoadConfigurationFile(Table &table, const QString &filePath);

} // namespace pelu
