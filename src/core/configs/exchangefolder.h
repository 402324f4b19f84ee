#pragma once

#include <QString>

namespace pelu {

class ConfigStore;

// The file dialogs' filter of configuration files, and their extension.
inline const QString kConfigFileFilter = QStringLiteral("Pelu Config files (*.puc)|*.puc|All files (*.*)|*.*");
inline const QString kConfigFileSuffix = QStringLiteral("puc");

// Creates the exchange folder under the working folder when it is missing and returns its path.
// Throws CommandError "Neuspelo pravljenje direktorijuma: <path>" when it cannot be created.
QString CreateExchangeFolder(const ConfigStore &store);

} // namespace pelu
