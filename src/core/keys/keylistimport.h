#pragma once

#include "keyundolist.h"
#include "records.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <vector>

namespace pelu {

class ConfigStore;

// A line of a CSV key list that the import refuses, with the line number (from 1) and why.
struct RefusedCsvLine
{
    int line = 0;
    QString reason;
    QString text; // the line's fields as read, cut to a readable length
};

// What a CSV key list would bring into a configuration: every line checked before anything changes.
struct KeyListImportCheck
{
    QString fileProblem; // why the whole file is refused; then nothing else is set
    std::vector<KeyRecord> accepted;
    std::vector<RefusedCsvLine> refused;
};

// What the configuration holds when a list comes in: its key identifiers (upper case) and the
// room left under its capacity and the device's 512 slots.
struct ImportTarget
{
    QString configuration;
    QSet<QString> heldKeyIds;
    int room = 0;
};

// The largest file taken as a key list (a whole key table is a few kilobytes).
inline constexpr qint64 kMaxKeyListFileBytes = 16 * 1024 * 1024;

// The bytes of a key list file. Throws CommandError with the path for a file that is missing, not a
// regular file (a folder, a named pipe), unreadable or larger than kMaxKeyListFileBytes.
QByteArray ReadKeyListFile(const QString &path);

// Checks each line: identifier form and check byte, group 0..99, owner present, at most 30 characters
// the device can take, no identifier twice in the file or already in the configuration, and room.
KeyListImportCheck CheckKeyList(const QByteArray &bytes, const ImportTarget &target);
// The current configuration as an import's target.
ImportTarget CurrentImportTarget(ConfigStore &store);

// Appends the accepted keys to the current configuration as one change that one undo takes back
// (its caption names the file). Nothing to do for no keys.
void ImportKeyList(ConfigStore &store, KeyUndoList &undoList, const std::vector<KeyRecord> &keys,
                   const QString &fileName);

// The current configuration's keys in the key list's order, as the CSV file of it.
QByteArray CurrentKeyListCsv(ConfigStore &store);

} // namespace pelu
