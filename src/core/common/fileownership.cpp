/*
 * Makes folders and chooses the owner and permissions of new entries by looking at the folder that
 * will hold them. Folder making works from the top down and asks for the owner anew at each level.
 */
#include "fileownership.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace pelu {

std::optional<FileOwner> ownerOfNewEntriesIn(const QString &folder)
{
    // Without root's rights the process could not give entries to another user.
    if (::geteuid() != 0)
        return std::nullopt;
    struct stat status;
    if (::stat(QFile::encodeName(folder).constData(), &status) != 0 || status.st_uid == 0)
        return std::nullopt;
    return FileOwner{status.st_uid, status.st_gid};
}

QString makeFolder(const QString &path, FolderAccess access)
{
    // The parent is found by cutting the path, so it must be absolute and clean; the root is its
    // own parent, which ends the recursion.
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (QFileInfo(absolute).isDir())
        return {};
    const QString parent = QFileInfo(absolute).path();
    if (parent != absolute) {
        if (QString reason = makeFolder(parent); !reason.isEmpty())
            return reason;
    }
    const QByteArray encoded = QFile::encodeName(absolute);
    // Another process may make the folder after the check above: that counts as success, while a
    // plain file of that name is an error.
    if (::mkdir(encoded.constData(), access == FolderAccess::OwnerOnly ? 0700 : 0777) != 0)
        return errno == EEXIST && QFileInfo(absolute).isDir() ? QString() : qt_error_string(errno);
    // A root that may not give files away (a share that maps root to nobody) keeps the folder as made.
    if (const std::optional<FileOwner> owner = ownerOfNewEntriesIn(parent);
        owner && ::chown(encoded.constData(), owner->user, owner->group) != 0 && errno != EPERM)
        return qt_error_string(errno);
    return {};
}

mode_t newFileMode(const QString &folder)
{
    struct stat status;
    // A folder of mode 0700 gives 0600, one of 0750 gives 0666; so does a folder that cannot be
    // examined.
    const bool ownerOnly =
        ::stat(QFile::encodeName(folder).constData(), &status) == 0 && (status.st_mode & (S_IRWXG | S_IRWXO)) == 0;
    return ownerOnly ? 0600 : 0666;
}

} // namespace pelu
