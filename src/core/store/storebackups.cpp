#include "storebackups.h"

#include "atomicfile.h"
#include "changelog.h"
#include "commanderror.h"
#include "configstore.h"
#include "fileownership.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace pelu {

namespace {

const QString kBackupsFolderName = QStringLiteral("Rezervne_kopije");
const QString kFolderTimeFormat = QStringLiteral("yyyy-MM-dd_HH-mm-ss");
const QStringList kStoreFileNames{QStringLiteral("Database.xml"), QStringLiteral("KeysDatabase.xml")};

QString backupsRoot(const QString &dataFolder)
{
    return dataFolder + u'/' + kBackupsFolderName;
}

std::optional<QByteArray> bytesOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

// Whether the backup holds the same store files, byte for byte, as the data folder.
bool sameFiles(const QString &dataFolder, const StoreBackup &backup)
{
    for (const QString &name : kStoreFileNames) {
        const QFileInfo now(dataFolder + u'/' + name);
        const QFileInfo kept(backup.folder + u'/' + name);
        if (now.exists() != kept.exists() || now.size() != kept.size())
            return false;
        if (now.exists() && bytesOf(now.filePath()) != bytesOf(kept.filePath()))
            return false;
    }
    return true;
}

// A folder of the user's only, made when missing.
QString privateFolder(const QString &path)
{
    if (const QString failure = makeFolder(path); !failure.isEmpty())
        return failure;
    if (::chmod(QFile::encodeName(path).constData(), 0700) != 0)
        return qt_error_string(errno);
    return {};
}

// The file as a second name of the same bytes; where the file system has no links, a copy.
QString keepFile(const QString &from, const QString &to)
{
    if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return {};
    const std::optional<QByteArray> bytes = bytesOf(from);
    if (!bytes)
        return QStringLiteral("%1: %2").arg(from, qt_error_string(errno));
    if (const QString failure = writeFileAtomically(to, *bytes); !failure.isEmpty())
        return failure;
    return ::chmod(QFile::encodeName(to).constData(), 0600) == 0 ? QString() : qt_error_string(errno);
}

QString freeFolderName(const QString &root, const QDateTime &at)
{
    const QString base = root + u'/' + at.toString(kFolderTimeFormat);
    QString path = base;
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = base + u'_' + QString::number(n);
    return path;
}

void rotate(const QString &dataFolder, const QDate &today)
{
    const std::vector<StoreBackup> backups = ListStoreBackups(dataFolder).backups;
    for (int index : BackupsToRemove(backups, today))
        QDir(backups[std::size_t(index)].folder).removeRecursively();
}

} // namespace

StoreBackups ListStoreBackups(const QString &dataFolder)
{
    StoreBackups list;
    const QDir root(backupsRoot(dataFolder));
    for (const QFileInfo &entry : root.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString name = entry.fileName();
        const QDateTime at = QDateTime::fromString(name.left(kFolderTimeFormat.size()), kFolderTimeFormat);
        const QString store = entry.filePath() + u'/' + kStoreFileNames.front();
        if (!at.isValid() || !QFileInfo(store).isFile()) {
            ++list.passedOver;
            continue;
        }
        StoreBackup backup{entry.filePath(), at, 0};
        for (const QString &file : kStoreFileNames)
            backup.bytes += QFileInfo(entry.filePath() + u'/' + file).size();
        list.backups.push_back(std::move(backup));
    }
    std::sort(list.backups.begin(), list.backups.end(), [](const StoreBackup &a, const StoreBackup &b) {
        return a.at != b.at ? a.at > b.at : a.folder > b.folder;
    });
    return list;
}

std::vector<int> BackupsToRemove(const std::vector<StoreBackup> &newestFirst, const QDate &today)
{
    std::vector<bool> kept(newestFirst.size(), false);
    QSet<QDate> daysKept;
    for (std::size_t index = 0; index < newestFirst.size(); ++index) {
        const QDate day = newestFirst[index].at.date();
        const bool newestOfItsDay = day > today.addDays(-kKeptDays) && !daysKept.contains(day);
        if (newestOfItsDay)
            daysKept.insert(day);
        kept[index] = int(index) < kKeptSaves || newestOfItsDay;
    }
    // Within the cap, the newest first; the newest of all stays whatever its size.
    qint64 total = 0;
    std::vector<int> removed;
    for (std::size_t index = 0; index < newestFirst.size(); ++index) {
        if (kept[index]) {
            total += newestFirst[index].bytes;
            kept[index] = index == 0 || total <= kBackupsSizeCap;
        }
        if (!kept[index])
            removed.push_back(int(index));
    }
    return removed;
}

QString KeepStoreBackup(const QString &dataFolder, const QDateTime &at, QString *keptAs)
{
    if (keptAs)
        keptAs->clear();
    if (!QFileInfo(dataFolder + u'/' + kStoreFileNames.front()).isFile())
        return {}; // a first start: nothing to keep
    const std::vector<StoreBackup> backups = ListStoreBackups(dataFolder).backups;
    if (!backups.empty() && sameFiles(dataFolder, backups.front())) {
        if (keptAs)
            *keptAs = backups.front().folder;
        return {};
    }
    const QString root = backupsRoot(dataFolder);
    if (const QString failure = privateFolder(root); !failure.isEmpty())
        return failure;
    const QString folder = freeFolderName(root, at);
    if (const QString failure = privateFolder(folder); !failure.isEmpty())
        return failure;
    for (const QString &name : kStoreFileNames) {
        const QString from = dataFolder + u'/' + name;
        if (!QFileInfo::exists(from))
            continue;
        if (const QString failure = keepFile(from, folder + u'/' + name); !failure.isEmpty()) {
            QDir(folder).removeRecursively();
            return failure;
        }
    }
    if (keptAs)
        *keptAs = folder;
    rotate(dataFolder, at.date());
    return {};
}

QString BackupFailureText(const QString &reason)
{
    return QStringLiteral("Baza je sacuvana, ali rezervna kopija prethodne nije napravljena: %1").arg(reason);
}

namespace {

StoreContent contentOf(const StoreRows &rows)
{
    StoreContent content;
    content.configurations = QSet<QString>(rows.configurations.begin(), rows.configurations.end());
    for (const StoreRows::Key &key : rows.keys)
        content.keys.insert(key.configuration + u'\t' + key.keyId);
    return content;
}

} // namespace

StoreContent StoreContentOf(ConfigStore &store)
{
    return contentOf(StoreRowsOf(store));
}

StoreContent ReadBackupContent(const StoreBackup &backup)
{
    QString error;
    const std::optional<StoreRows> rows = ReadStoreRows(backup.folder + u'/' + kStoreFileNames.front(), &error);
    StoreContent content = rows ? contentOf(*rows) : StoreContent();
    content.error = error;
    return content;
}

bool BackupDifferences::none() const
{
    return configurationsAdded.isEmpty() && configurationsRemoved.isEmpty() && keysAdded == 0 && keysRemoved == 0;
}

QStringList BackupDifferences::lines() const
{
    if (none())
        return {QStringLiteral("Rezervna kopija sadrzi isto sto i baza sada.")};
    QStringList lines;
    if (!configurationsAdded.isEmpty())
        lines << QStringLiteral("Vraca konfiguracije: %1").arg(configurationsAdded.join(QStringLiteral(", ")));
    if (!configurationsRemoved.isEmpty())
        lines << QStringLiteral("Uklanja konfiguracije: %1").arg(configurationsRemoved.join(QStringLiteral(", ")));
    if (keysAdded > 0 || keysRemoved > 0)
        lines << QStringLiteral("Kljuceva u konfiguracijama: +%1 -%2").arg(keysAdded).arg(keysRemoved);
    return lines;
}

BackupDifferences DifferencesOfBackup(const StoreContent &backup, const StoreContent &now)
{
    BackupDifferences differences;
    for (const QString &name : backup.configurations) {
        if (!now.configurations.contains(name))
            differences.configurationsAdded << name;
    }
    for (const QString &name : now.configurations) {
        if (!backup.configurations.contains(name))
            differences.configurationsRemoved << name;
    }
    differences.configurationsAdded.sort();
    differences.configurationsRemoved.sort();
    for (const QString &key : backup.keys)
        differences.keysAdded += now.keys.contains(key) ? 0 : 1;
    for (const QString &key : now.keys)
        differences.keysRemoved += backup.keys.contains(key) ? 0 : 1;
    return differences;
}

QString RestoreStoreBackup(const QString &dataFolder, const StoreBackup &backup, const QDateTime &at, QString *keptAs,
                           QString *changeLogFailure)
{
    // What the restore changes, for the change log, from the files as they are.
    const QString storeFile = kStoreFileNames.front();
    const std::optional<StoreRows> now = ReadStoreRows(dataFolder + u'/' + storeFile, changeLogFailure);
    const std::optional<StoreRows> restored = ReadStoreRows(backup.folder + u'/' + storeFile, changeLogFailure);
    // Read first: keeping the store as a backup may rotate this one away.
    std::vector<std::pair<QString, QByteArray>> files;
    for (const QString &name : kStoreFileNames) {
        const QString path = backup.folder + u'/' + name;
        if (!QFileInfo::exists(path))
            continue;
        const std::optional<QByteArray> bytes = bytesOf(path);
        if (!bytes)
            return QStringLiteral("%1: %2").arg(path, qt_error_string(errno));
        files.emplace_back(dataFolder + u'/' + name, *bytes);
    }
    if (files.empty())
        return QStringLiteral("Rezervna kopija nema datoteku baze: %1").arg(backup.folder);
    if (const QString failure = KeepStoreBackup(dataFolder, at, keptAs); !failure.isEmpty())
        return QStringLiteral("Trenutna baza nije sacuvana kao rezervna kopija: %1").arg(failure);
    for (const auto &[path, bytes] : files) {
        if (const QString failure = writeFileAtomically(path, bytes); !failure.isEmpty())
            return QStringLiteral("%1: %2").arg(path, failure);
    }
    if (now && restored) {
        const QString failure = AppendChangeLog(dataFolder, ChangesBetween(*now, *restored), at, CurrentUserAndHost());
        if (changeLogFailure)
            *changeLogFailure = failure;
    }
    return {};
}

} // namespace pelu
