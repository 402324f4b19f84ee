/*
 * Decides whether a proposed configuration name is free by comparing it with the store's rows one
 * after another, and words the warning when it is not.
 */
#include "configname.h"

#include "configstore.h"

namespace pelu {

std::optional<QString> RefusedNameWarning(ConfigStore &store, const QString &name)
{
    if (name.isEmpty())
        return QStringLiteral("Morate dati naziv novoj kofiguraciji!");
    for (const ConfigurationRecord &configuration : store.settingsRows().rows()) {
        // A row without a name reads as empty and cannot match, because an empty name was refused
        // above.
        const QString existing = configuration.DeviceConfigID.value_or(QString());
        if (existing.toCaseFolded() == name.toCaseFolded())
            return QStringLiteral("U listi konfiguracija vec postoji konfiguracija sa imenom:\r\r\"") + existing +
                   QStringLiteral("\"\r\rIzaberite drugi naziv!");
    }
    return std::nullopt;
}

} // namespace pelu
