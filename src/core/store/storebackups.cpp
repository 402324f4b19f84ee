/*
 * Keeps dated copies of the store files in a folder inside the data folder, thins them out, and
 * puts one back on request. Keeping a copy first asks whether the newest backup already holds the
 * same files, then links or copies them into a new folder, records their hashes and only then
 * removes old backups. A restore reads the chosen backup into memory, keeps the current files the
 * same way, replaces them together and writes the difference to the change log. The steps that may
 * fail return the reason as text, empty on success.
 */
#include "storebackups.h"

#include "atomicfile.h"
#include "backuprecord.h"
#include "changelog.h"
#include "commanderror.h"
#include "configstore.h"
#include "fileownership.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pelu {

namespace {

const QString kBackupsFolderName = QStringLiteral("Rezervne_kopije");
// Each field has a fixed width, so a folder name starts with exactly as many characters as this
// pattern has; ListStoreBackups cuts the name at that length to read the time back.
const QString kFolderTimeFormat = QStringLiteral("yyyy-MM-dd_HH-mm-ss");
// In the order of the store's known files.
const std::array<QString, 2> kStoreFileNames{QStringLiteral("Database.xml"), QStringLiteral("KeysDatabase.xml")};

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

// The hash of the data folder's file as the store knows it, when the file is still the one it knows.
std::optional<ContentHash> knownHash(const std::optional<KnownFileContent> &known,
                                     const std::optional<FileIdentity> &now)
{
    return known && now && known->identity == *now ? std::optional(known->hash) : std::nullopt;
}

// Whether the backup holds the store files the data folder holds, told without reading them: each
// is one file under two names, or has a hash known for the very file seen now on both sides.
bool holdsTheSame(const QString &dataFolder, const StoreFilesContent &known, const StoreBackup &backup)
{
    for (size_t index = 0; index < kStoreFileNames.size(); ++index) {
        const QString &name = kStoreFileNames[index];
        const std::optional<FileIdentity> now = identityOf(dataFolder + u'/' + name);
        const std::optional<FileIdentity> kept = identityOf(backup.folder + u'/' + name);
        // A file missing on both sides counts as equal, one missing on a single side as a
        // difference.
        if (!now || !kept) {
            if (now || kept)
                return false;
            continue;
        }
        if (now->size != kept->size)
            return false;
        if (now->sameFile(*kept))
            continue;
        // With the same size but two separate files only the hashes can tell. An unknown hash
        // counts as different: the cost is one more backup, where the opposite guess would leave a
        // changed store without one.
        const std::optional<ContentHash> hashNow = knownHash(known[index], now);
        if (!hashNow || RecordedHash(backup.folder, name) != hashNow)
            return false;
    }
    return true;
}

// A folder of the user's only, made when missing.
QString privateFolder(const QString &path)
{
    if (const QString failure = makeFolder(path); !failure.isEmpty())
        return failure;
    // Set on every call, so a folder that was already there with wider rights is narrowed too.
    if (::chmod(QFile::encodeName(path).constData(), 0700) != 0)
        return qt_error_string(errno);
    return {};
}

// The file as a second name of the same bytes; where the file system has no links, a copy. Gives
// the hash of the bytes kept, when it is known: the one the store knows for a file linked as it was,
// or that of the bytes copied.
QString keepFile(const QString &from, const QString &to, const std::optional<KnownFileContent> &known,
                 std::optional<KnownFileContent> *kept)
{
    // Taken before the link is made, so that the known hash is passed on only if the name linked
    // is still the file it was known for. A linked backup shares its bytes with the store file:
    // code that wrote into the store file in place, instead of replacing it, would change the
    // backup as well.
    const std::optional<FileIdentity> before = identityOf(from);
    // The bytes of a link to a store file, not the link: a link of its own would follow the store.
    if (::linkat(AT_FDCWD, QFile::encodeName(from).constData(), AT_FDCWD, QFile::encodeName(to).constData(),
                 AT_SYMLINK_FOLLOW) == 0) {
        const std::optional<FileIdentity> linked = identityOf(to);
        if (const std::optional<ContentHash> hash = knownHash(known, before); hash && linked == before)
            *kept = KnownFileContent{*linked, *hash};
        return {};
    }
    // Any failure of the link leads here, and only a failure of the copy is reported.
    const std::optional<QByteArray> bytes = bytesOf(from);
    if (!bytes)
        return QStringLiteral("%1: %2").arg(from, qt_error_string(errno));
    if (const QString failure = writeFileAtomically(to, *bytes); !failure.isEmpty())
        return failure;
    // Only a copy gets its mode set. A link has one mode with the store file, so a change here
    // would reach that file too.
    if (::chmod(QFile::encodeName(to).constData(), 0600) != 0)
        return qt_error_string(errno);
    if (const std::optional<FileIdentity> copied = identityOf(to))
        *kept = KnownFileContent{*copied, contentHashOf(*bytes)};
    return {};
}

QString freeFolderName(const QString &root, const QDateTime &at)
{
    const QString base = root + u'/' + at.toString(kFolderTimeFormat);
    QString path = base;
    // Two backups of the same second get separate folders: after 2024-05-01_10-00-00 comes
    // 2024-05-01_10-00-00_2, then _3. The suffix lies behind the part read as the time, so all of
    // them list with the same moment.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = base + u'_' + QString::number(n);
    return path;
}

void rotate(const QString &dataFolder, const QDate &today)
{
    // Listed anew, so that the backup just made takes its place among the ones counted.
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
        // Other folders are counted but never listed, which also keeps rotate from removing them:
        // it deletes only what this list names.
        if (!at.isValid() || !QFileInfo(store).isFile()) {
            ++list.passedOver;
            continue;
        }
        StoreBackup backup{entry.filePath(), at, 0};
        // A missing second file adds 0. A linked file counts with its full size, though it may
        // share its bytes with the store or another backup.
        for (const QString &file : kStoreFileNames)
            backup.bytes += QFileInfo(entry.filePath() + u'/' + file).size();
        list.backups.push_back(std::move(backup));
    }
    // The order BackupsToRemove and KeepStoreBackup rely on: the first entry is the newest. Equal
    // moments go by folder name, so _2 comes before the one without a suffix.
    std::sort(list.backups.begin(), list.backups.end(), [](const StoreBackup &a, const StoreBackup &b) {
        return a.at != b.at ? a.at > b.at : a.folder > b.folder;
    });
    return list;
}

// Expects the list newest first and returns indexes into it, in rising order. A backup is a
// candidate to stay if it is among the first kKeptSaves or the newest of a recent day; the size
// cap then cuts the candidates.
std::vector<int> BackupsToRemove(const std::vector<StoreBackup> &newestFirst, const QDate &today)
{
    std::vector<bool> kept(newestFirst.size(), false);
    QSet<QDate> daysKept;
    for (std::size_t index = 0; index < newestFirst.size(); ++index) {
        const QDate day = newestFirst[index].at.date();
        // The bound is exclusive and today counts: if kKeptDays were 3 and today the 10th, the
        // 8th, 9th and 10th would qualify. The first backup met for a day is its newest, as the
        // list runs backwards in time.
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
            // The size of a backup dropped here stays in the total, so every older candidate goes
            // too. With a cap of 100 and sizes 60, 50 and 10 the totals are 60, 110 and 120: only
            // the first stays, though the third would have fitted beside it.
            total += newestFirst[index].bytes;
            kept[index] = index == 0 || total <= kBackupsSizeCap;
        }
        if (!kept[index])
            removed.push_back(int(index));
    }
    return removed;
}

// Has to run before the store files are replaced, as it keeps what the data folder holds at the
// call. On success keptAs names the folder with these files, new or already there; it stays empty
// when there was nothing to keep or a step failed.
QString KeepStoreBackup(const QString &dataFolder, const QDateTime &at, const StoreFilesContent &known, QString *keptAs)
{
    if (keptAs)
        keptAs->clear();
    if (!QFileInfo(dataFolder + u'/' + kStoreFileNames.front()).isFile())
        return {}; // a first start: nothing to keep
    const std::vector<StoreBackup> backups = ListStoreBackups(dataFolder).backups;
    // Only the newest backup is compared, so going back to an older state makes a new folder.
    if (!backups.empty() && holdsTheSame(dataFolder, known, backups.front())) {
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
    QList<std::pair<QString, KnownFileContent>> recorded;
    for (size_t index = 0; index < kStoreFileNames.size(); ++index) {
        const QString &name = kStoreFileNames[index];
        const QString from = dataFolder + u'/' + name;
        if (!QFileInfo::exists(from))
            continue;
        std::optional<KnownFileContent> kept;
        if (const QString failure = keepFile(from, folder + u'/' + name, known[index], &kept); !failure.isEmpty()) {
            // A half-filled folder would already hold the first store file and so pass for a
            // backup in ListStoreBackups.
            QDir(folder).removeRecursively();
            return failure;
        }
        if (kept)
            recorded.append({name, *kept});
    }
    WriteBackupRecord(folder, recorded);
    if (keptAs)
        *keptAs = folder;
    // Last, so that a failed attempt costs no older backup. The days are counted from the moment
    // given, not from the clock.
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
    // A key is its configuration and identifier together; the tab keeps the two parts apart. Being
    // a set, it counts repeated rows once.
    for (const StoreRows::Key &key : rows.keys)
        content.keys.insert(key.configuration + u'\t' + key.keyId);
    return content;
}

} // namespace

StoreContent StoreContentOf(ConfigStore &store)
{
    return contentOf(StoreRowsOf(store));
}

// When the file cannot be read the sets are empty and error holds the reason. Check error before
// comparing: DifferencesOfBackup does not look at it and would show everything as removed.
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

// Seen from a restore: added is what the backup would bring back, removed what it would take away.
// A key that sits in A in the backup and in B now counts once in each, +1 -1.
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
    // The sets have no fixed order; sorting gives the same text each time.
    differences.configurationsAdded.sort();
    differences.configurationsRemoved.sort();
    for (const QString &key : backup.keys)
        differences.keysAdded += now.keys.contains(key) ? 0 : 1;
    for (const QString &key : now.keys)
        differences.keysRemoved += backup.keys.contains(key) ? 0 : 1;
    return differences;
}

QString RestoreStoreBackup(const ConfigStore &store, const StoreBackup &backup, const QDateTime &at, QString *keptAs,
                           QString *changeLogFailure)
{
    const QString dataFolder = QFileInfo(store.storeFilePath()).path();
    // What the restore changes, for the change log, from the files as they are.
    const QString storeFile = kStoreFileNames.front();
    const std::optional<StoreRows> now = ReadStoreRows(dataFolder + u'/' + storeFile, changeLogFailure);
    const std::optional<StoreRows> restored = ReadStoreRows(backup.folder + u'/' + storeFile, changeLogFailure);
    // Read first: keeping the store as a backup may rotate this one away.
    QList<FileReplacement> files;
    for (const QString &name : kStoreFileNames) {
        const QString path = backup.folder + u'/' + name;
        if (!QFileInfo::exists(path))
            continue;
        const std::optional<QByteArray> bytes = bytesOf(path);
        if (!bytes)
            return QStringLiteral("%1: %2").arg(path, qt_error_string(errno));
        files.append({dataFolder + u'/' + name, *bytes});
    }
    if (files.empty())
        return QStringLiteral("Rezervna kopija nema datoteku baze: %1").arg(backup.folder);
    // Nothing in the data folder's store files has changed up to here, so a failure leaves the
    // current store in use.
    if (const QString failure = KeepStoreBackup(dataFolder, at, store.knownFiles(), keptAs); !failure.isEmpty())
        return QStringLiteral("Trenutna baza nije sacuvana kao rezervna kopija: %1").arg(failure);
    // Both files or neither: a store file of one day beside a register of another would be no store.
    if (const QString failure = replaceFilesTogether(files); !failure.isEmpty())
        return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(dataFolder), failure);
    // The files are already replaced, so trouble with the change log goes to changeLogFailure and
    // the restore still returns success. Without readable rows from both sides no entry is
    // written.
    if (now && restored) {
        const QString failure = AppendChangeLog(dataFolder, ChangesBetween(*now, *restored), at, CurrentUserAndHost());
        if (changeLogFailure)
            *changeLogFailure = failure;
    }
    return {};
}

} // namespace pelu
