#include "changedsincewrite.h"

#include "configurationsource.h"

namespace pelu {

QSet<QString> ConfigurationsChangedSinceWrite(ConfigStore &store, const std::vector<WriteHistoryEntry> &history)
{
    QSet<QString> written;
    for (const WriteHistoryEntry &entry : history) {
        if (entry.result.deviceHoldsIt())
            written.insert(entry.source);
    }
    QSet<QString> changed;
    const QHash<QString, ConfigurationToWrite> configurations = ConfigurationsToWrite(store, written);
    for (auto configuration = configurations.cbegin(); configuration != configurations.cend(); ++configuration) {
        if (ChangedSinceLastWrite(history, configuration.key(), configuration.value()).value_or(false))
            changed.insert(configuration.key());
    }
    return changed;
}

} // namespace pelu
