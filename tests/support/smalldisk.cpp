/*
 * Mounts a size-limited tmpfs over a temporary folder in a private mount namespace and makes it
 * the current folder; if a step fails, the error is kept and the current folder stays as it was.
 */
#include "smalldisk.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace pelu::test {

namespace {

const char *const FillerName = "filler";

// Reads errno, so it must come straight after the failed call.
QString systemError(const char *call)
{
    return QString::fromLatin1(call) + QStringLiteral(": ") + qt_error_string(errno);
}

} // namespace

SmallDisk::SmallDisk(qint64 bytes) : m_previous(QDir::currentPath())
{
    const QByteArray mountPoint = QFile::encodeName(m_dir.path());
    const QByteArray options = "size=" + QByteArray::number(bytes);
    if (::unshare(CLONE_NEWNS) != 0) {
        m_error = systemError("unshare");
        return;
    }
    // The new namespace must not hand its mounts back to the one it came from.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        m_error = systemError("mount --make-rprivate /");
        return;
    }
    if (::mount("tmpfs", mountPoint.constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) != 0) {
        m_error = systemError("mount tmpfs");
        return;
    }
    m_mounted = true;
    // Only after the mount, or the current folder would still be the directory underneath it.
    QDir::setCurrent(m_dir.path());
}

SmallDisk::~SmallDisk()
{
    QDir::setCurrent(m_previous);
    if (m_mounted)
        ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
}

void SmallDisk::fill()
{
    const int filler =
        ::open(QFile::encodeName(file(QLatin1StringView(FillerName))).constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (filler < 0)
        return;
    const QByteArray block(4096, 'x');
    // Halves the block whenever a write fails or falls short, from 4096 down to 1, so that the
    // last few free bytes are taken too.
    for (qsizetype size = block.size(); size > 0; size /= 2) {
        while (::write(filler, block.constData(), size_t(size)) == size) {
        }
    }
    ::close(filler);
}

void SmallDisk::release()
{
    QFile::remove(file(QLatin1StringView(FillerName)));
}

} // namespace pelu::test
