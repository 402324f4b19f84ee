/*
 * Writes through a temporary file that takes the old one's place on commit, then syncs the folder.
 */
#include "atomicfile.h"

#include <QFileInfo>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace pelu {

namespace {

// QSaveFile syncs the file but not the folder that holds the renamed entry.
void syncFolder(const QString &folderPath)
{
#ifdef Q_OS_UNIX
    const int folder = ::open(QFile::encodeName(folderPath).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return;
    ::fsync(folder);
    ::close(folder);
#else
    Q_UNUSED(folderPath);
#endif
}

} // namespace

QString writeFileAtomically(const QString &filePath, const QByteArray &bytes)
{
    QSaveFile file(filePath);
    // Without this, a folder that takes no temporary file would have the old file overwritten in
    // place.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (file.write(bytes) != bytes.size()) {
        const QString error = file.errorString();
        file.cancelWriting();
        return error;
    }
    if (!file.commit())
        return file.errorString();
    // The new content is already in place here, so a folder that cannot be synced is not reported
    // as a failure.
    syncFolder(QFileInfo(filePath).absolutePath());
    return {};
}

} // namespace pelu
