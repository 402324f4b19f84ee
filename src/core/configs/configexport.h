#pragma once

#include "filedialogrequest.h"

#include <QDate>
#include <QString>
#include <optional>

namespace pelu {

class ConfigStore;

// "Konfiguracija_<name>_<dd-mm-yyyy>.puc", the name made portable (see portableFileName).
QString DefaultExportFileName(const QString &configurationName, const QDate &date);

// What the save dialog of an export asks: it opens in the exchange folder (made when missing; a
// CommandError when it cannot be) with the default name for today. Nothing without a configuration.
[[nodiscard]] std::optional<FileDialogRequest> ExportFileRequest(ConfigStore &store, const QDate &today);

// Writes the current configuration (its settings row, then its keys in the key list's order) to the
// file. The scratch table holds the rows, saved with their change log, and is left empty and closed.
// Throws CommandError when the file cannot be written; a failed write leaves no partial file.
// Needs a current configuration.
void ExportCurrentConfiguration(ConfigStore &store, const QString &fileName);

} // namespace pelu
