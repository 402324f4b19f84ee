#pragma once

#include "fileidentity.h"

#include <QString>
#include <optional>

namespace pelu {

// What a backup's folder notes of the files kept in it, so that a later save can tell without
// reading them whether they hold what the store holds: each file's hash, with the identity the file
// had once kept. The note is believed only for the file of that very identity: a file put in the
// folder or written since has another inode or time of its last write. What a file says of itself
// is never believed.

// Notes each known file of the folder (by its name) in the folder's record. Best effort: a backup
// without its record is still whole, and is only compared by its links.
void WriteBackupRecord(const QString &folder, const QList<std::pair<QString, KnownFileContent>> &files);

// The hash the record notes for the file of that name in the folder, when the file there is still
// the one noted.
std::optional<ContentHash> RecordedHash(const QString &folder, const QString &fileName);

} // namespace pelu
