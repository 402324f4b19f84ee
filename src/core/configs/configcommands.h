#pragma once

#include <QDateTime>
#include <QString>

namespace pelu {

class ConfigStore;

// Default settings of a configuration created from scratch.
inline constexpr const char *kDefaultDeviceModel = "PELU-20USB";
constexpr int kDefaultMaxKeys = 512;
constexpr int kDefaultOnTime = 3;      // 0.3 s
constexpr int kDefaultMinOffTime = 10; // 1.0 s

// Appends a configuration with the default settings; it becomes the current configuration. The
// name is taken as typed and not compared with existing names.
void NewConfiguration(ConfigStore &store, const QString &name, const QString &description);

// Copies the current configuration with its keys under a new name, staged in the scratch table;
// the copy's description starts with the copy header. The copy becomes the current configuration.
void CopyCurrentConfiguration(ConfigStore &store, const QString &newName, const QDateTime &when);

// Deletes the current configuration's key rows (those the key list shows) through the key table's
// change log, then its settings row; the next configuration becomes current.
void DeleteCurrentConfiguration(ConfigStore &store);

// The four header lines of a copy's description and the empty line after them, each ended by a
// carriage return alone.
QString CopyHeader(const QString &copiedName, const QDateTime &when);

} // namespace pelu
