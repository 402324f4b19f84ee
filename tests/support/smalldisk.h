#pragma once

#include <QString>
#include <QTemporaryDir>

namespace pelu::test {

// A fresh folder on a tmpfs of a few pages, the current folder while the object lives, for tests of
// what a full disk does to a save. The mount is made in a mount namespace of this thread alone, so it
// goes with the test process whatever happens; it needs the right to mount (root with CAP_SYS_ADMIN),
// and without it isMounted() is false and error() says why.
class SmallDisk
{
public:
    explicit SmallDisk(qint64 bytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool isMounted() const { return m_mounted; }
    const QString &error() const { return m_error; }
    QString path() const { return m_dir.path(); }
    QString file(const QString &relative) const { return m_dir.filePath(relative); }

    // Takes every free byte with a filler file; release() removes it.
    void fill();
    void release();

private:
    QTemporaryDir m_dir;
    QString m_previous;
    QString m_error;
    bool m_mounted = false;
};

} // namespace pelu::test
