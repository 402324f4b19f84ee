#pragma once

#include <QDate>
#include <QString>

namespace pelu {

class ConfigStore;

// "Konfiguracija_<name>_<dd-mm-yyyy>.puc", the name made portable (see portableFileName).
QString DefaultExportFileName(const QString &configurationName, const QDate &date);

// Writes the current configuration (its settings row, then its keys in the key list's order) to a
// file chosen in the save dialog, which opens in the exchange folder with the default name for
// today. Beeps and does nothing without a configuration. The scratch table holds the rows, saved
// with their change log, and is left empty and closed. Throws CommandError when the exchange folder
// cannot be made or the file cannot be written; a failed write leaves no partial file.
void ExportCurrentConfiguration(ConfigStore &store, const QDate &today);

} // namespace pelu
