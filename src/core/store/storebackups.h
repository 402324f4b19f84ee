#pragma once

#include "fileidentity.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>
#include <vector>

namespace pelu {

class ConfigStore;

// Dated copies of the store files, kept in data/Rezervne_kopije/<yyyy-MM-dd_HH-mm-ss>/ before each
// save replaces them: the last kKeptSaves, and the newest of each day of the last kKeptDays, the
// oldest removed first, all of them within kBackupsSizeCap bytes.
inline constexpr int kKeptSaves = 20;
inline constexpr int kKeptDays = 30;
inline constexpr qint64 kBackupsSizeCap = qint64(512) * 1024 * 1024;

struct StoreBackup
{
    QString folder; // its folder's path
    QDateTime at;   // when it was kept
    qint64 bytes = 0;
};

// The backups of the data folder, newest first; folders of another name and ones without the store
// file are passed over and counted.
struct StoreBackups
{
    std::vector<StoreBackup> backups;
    int passedOver = 0;
};
StoreBackups ListStoreBackups(const QString &dataFolder);

// Which of the backups (newest first, as listed) the rotation removes on the day given.
std::vector<int> BackupsToRemove(const std::vector<StoreBackup> &newestFirst, const QDate &today);

// Keeps the store files the save is about to replace as a backup made at the moment (the files as
// they are, linked where the file system allows, else copied), unless the newest backup holds the
// same bytes; then rotates. Whether it does is told without reading either side: the same file
// linked into both, or the same hash, known of the store's files (known, as the store read or wrote
// them) and noted of the backup's when it was kept; when in doubt a backup is kept. The folders are
// the user's only (0700). Returns the reason of a failure, empty on success; keptAs, when given,
// gets the new backup's folder (the newest one when none was needed).
[[nodiscard]] QString KeepStoreBackup(const QString &dataFolder, const QDateTime &at, const StoreFilesContent &known,
                                      QString *keptAs = nullptr);

// The warning when a save could not keep the files it replaced.
QString BackupFailureText(const QString &reason);

// What a store holds, as far as a backup's list and its comparison with now need it.
struct StoreContent
{
    QSet<QString> configurations;
    QSet<QString> keys; // configuration name, a tab, key identifier
    QString error;      // a file that could not be read
};
StoreContent StoreContentOf(ConfigStore &store);
StoreContent ReadBackupContent(const StoreBackup &backup);

// What a restore of the backup would change in the store as it is now.
struct BackupDifferences
{
    QStringList configurationsAdded;   // in the backup, not now
    QStringList configurationsRemoved; // now, not in the backup
    int keysAdded = 0;
    int keysRemoved = 0;
    bool none() const;
    // The differences as lines for the user.
    QStringList lines() const;
};
BackupDifferences DifferencesOfBackup(const StoreContent &backup, const StoreContent &now);

// Puts the backup's files in the place of the store's (loaded for writing, so that it holds the
// folder), after keeping the store files as they are as a backup of their own (so that restoring that
// one undoes this). The files are replaced together: after a failure the store's files are all as
// they were. What the restore changed is appended to the change log. The store in memory is then no
// longer what its files hold: it must not be saved. Returns the reason of a failure, empty on
// success; keptAs gets the backup made of the store, changeLogFailure (when given) why the change log
// could not tell the restore.
[[nodiscard]] QString RestoreStoreBackup(const ConfigStore &store, const StoreBackup &backup, const QDateTime &at,
                                         QString *keptAs, QString *changeLogFailure = nullptr);

} // namespace pelu
