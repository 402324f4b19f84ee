#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

namespace pelu {

// Who holds a store folder, as its lock file says: written there for a human and for programs on
// other computers, which the lock itself may not reach through a network share.
struct StoreLockHolder
{
    QString host;
    QString user;
    qint64 processId = 0;
    QDateTime since; // when the lock was taken
    QString boot;    // the system's boot id on that host: a process of another boot is gone
    QString program;

    // The holder of this process, from now on.
    static StoreLockHolder ofThisProcess();
    QByteArray toText() const;
    // Nothing for a text that names no holder (empty, cleared at release, damaged).
    [[nodiscard]] static std::optional<StoreLockHolder> fromText(const QByteArray &text);
    // "korisnik <user> na racunaru <host> (proces <id>, <program>), od <date time>"
    QString description() const;
};

// One writer per store folder: an exclusive lock on a lock file in the folder, held from acquire()
// until release() (or the object's end), with the holder written in the file. A record left by a
// process of this host that no longer runs, or whose number another program or a later process has
// now, is taken over; one of another host is not, since its program may still run where the lock
// does not reach. Every refusal names the lock file and says how to clear it.
class StoreLock
{
public:
    enum class Outcome {
        Acquired,      // this process holds the folder
        HeldElsewhere, // another program holds it: holder says who, message() what to do
        Unwritable,    // this process can write nothing in the folder, so it needs no lock
        Failed,        // the lock file could not be made or locked: reason says why
    };
    struct Result
    {
        Outcome outcome = Outcome::Failed;
        std::optional<StoreLockHolder> holder; // HeldElsewhere: the holder, when the file names one
        bool holderMayBeGone = false;          // HeldElsewhere by a record alone (another host, a lock the share lacks)
        QString lockFile;
        QString reason; // Failed, Unwritable: the system's reason

        bool mayWrite() const { return outcome == Outcome::Acquired || outcome == Outcome::Unwritable; }
        // The text to show when the store may not be written by this process.
        QString message() const;
    };

    explicit StoreLock(QString folder);
    ~StoreLock();
    StoreLock(const StoreLock &) = delete;
    StoreLock &operator=(const StoreLock &) = delete;

    [[nodiscard]] Result acquire();
    // Clears the record and lets the folder go; also safe when nothing is held.
    void release();
    bool isHeld() const { return m_descriptor >= 0; }

    // The lock file's path in a folder.
    static QString lockFilePath(const QString &folder);

private:
    QString m_folder;
    int m_descriptor = -1;
    bool m_recordWritten = false;
};

} // namespace pelu
