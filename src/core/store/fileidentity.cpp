/*
 * Asks stat, which follows links, for a file's identity; a failed call, or a path to anything but
 * a regular file, such as a folder, gives nothing.
 */
#include "fileidentity.h"

#include <QFile>
#include <sys/stat.h>

namespace pelu {

namespace {

qint64 nanoseconds(const timespec &time)
{
    return qint64(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

} // namespace

std::optional<FileIdentity> identityOf(const QString &path)
{
    struct stat status;
    if (::stat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return FileIdentity{status.st_dev, status.st_ino, qint64(status.st_size), nanoseconds(status.st_mtim)};
}

} // namespace pelu
