#pragma once

#include "writehistory.h"

#include <QSet>
#include <QString>
#include <vector>

namespace pelu {

class ConfigStore;

// The names of the configurations that differ now from what their last write, that a device took,
// put into it (ChangedSinceLastWrite of each configuration the history names).
QSet<QString> ConfigurationsChangedSinceWrite(ConfigStore &store, const std::vector<WriteHistoryEntry> &history);

} // namespace pelu
