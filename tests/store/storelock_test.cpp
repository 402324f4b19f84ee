/*
 * Checks who may hold the lock on a store folder and what a refused program is told. A hold has
 * two parts: a lock that ends with its process, and a record in the lock file that can outlive it.
 * The first test sets a live process against this one, the second leaves only records that nobody
 * locks, and the third uses folders where the lock file cannot be made or opened. OtherHolder
 * supplies the live process by forking and reporting over a pipe once it has tried the lock.
 */
#include "datetimetext.h"
#include "filepermissions.h"
#include "storelock.h"
#include "storetestutil.h"
#include "workingfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace pelu;
using namespace pelu::test;

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Starts from this process's own record, so that the fields not given here, such as the user, are
// real ones and only the four given values decide a case.
StoreLockHolder holder(const QString &host, qint64 processId, const QDateTime &since, const QString &boot)
{
    StoreLockHolder recorded = StoreLockHolder::ofThisProcess();
    recorded.host = host;
    recorded.processId = processId;
    recorded.since = since;
    recorded.boot = boot;
    return recorded;
}

// The number of a process that has ended.
qint64 endedProcess()
{
    const pid_t child = ::fork();
    // _exit leaves at once, without running the exit handlers or flushing the buffers that the
    // child copied from the test program.
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    // waitpid has collected the child by now, so the number does not linger as a zombie that would
    // still look like a process.
    return child;
}

// Another process that holds the folder until it is killed; its holder as it recorded it.
class OtherHolder
{
public:
    // Returns only after the child has reported y or n, so the lock is settled before the test
    // goes on. Callers must check holding() first, as a failed pipe or a refused lock leaves it
    // false.
    explicit OtherHolder(const QString &folder)
    {
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        m_child = ::fork();
        if (m_child == 0) {
            // Lives in the child, which then sleeps in pause and never returns into the test
            // runner, so the hold lasts until the child is killed.
            StoreLock lock(folder);
            const char answer = lock.acquire().outcome == StoreLock::Outcome::Acquired ? 'y' : 'n';
            [[maybe_unused]] const ssize_t written = ::write(ready[1], &answer, 1);
            ::pause();
            ::_exit(0);
        }
        char answer = 0;
        m_holding = ::read(ready[0], &answer, 1) == 1 && answer == 'y';
        ::close(ready[0]);
        ::close(ready[1]);
    }
    ~OtherHolder() { killHard(); }
    bool holding() const { return m_holding; }
    pid_t processId() const { return m_child; }
    // SIGKILL cannot be caught, so the child's StoreLock gets no chance to clean up and its record
    // stays in the file. Waiting for the child makes sure that its lock is gone on return.
    void killHard()
    {
        // Also covers a fork that failed: kill with -1 would signal every process this user may
        // reach.
        if (m_child <= 0)
            return;
        ::kill(m_child, SIGKILL);
        ::waitpid(m_child, nullptr, 0);
        // Makes the later call from the destructor do nothing, so a number that may belong to
        // another process by then is not signalled.
        m_child = -1;
    }

private:
    pid_t m_child = -1;
    bool m_holding = false;
};

TEST(StoreLock, AnotherProgramsHoldIsRefusedWithWhoAndSinceUntilItsProcessIsGone)
{
    WorkingFolder folder;
    OtherHolder other(folder.path());
    ASSERT_TRUE(other.holding());

    StoreLock lock(folder.path());
    const StoreLock::Result refused = lock.acquire();
    EXPECT_EQ(refused.outcome, StoreLock::Outcome::HeldElsewhere);
    EXPECT_FALSE(refused.mayWrite());
    EXPECT_FALSE(lock.isHeld());
    ASSERT_TRUE(refused.holder.has_value());
    EXPECT_EQ(refused.holder->processId, other.processId());
    EXPECT_EQ(refused.holder->host, QSysInfo::machineHostName());
    // The absolute difference allows for a slow start or a small step of the clock either way.
    EXPECT_LE(qAbs(refused.holder->since.secsTo(QDateTime::currentDateTimeUtc())), 60);
    // The arg calls fill the lowest numbers still open: %1 to %3 first, then %4, then %5 to %7.
    // The program path is this test's own, because the holder is a fork of it.
    EXPECT_EQ(
        refused.message(),
        QStringLiteral("Podaci u direktorijumu %1 su vec otvoreni u drugom programu: korisnik %2 na racunaru %3 "
                       "(proces %4, %5), od %6.\rDva programa ne mogu istovremeno menjati iste podatke.\rPodatke drzi "
                       "zakljucane datoteka %7 dok taj program radi: zatvorite ga, pa pokrenite ovaj program ponovo.")
            .arg(folder.path(), refused.holder->user, QSysInfo::machineHostName())
            .arg(other.processId())
            .arg(QCoreApplication::applicationFilePath(), dateTimeText(refused.holder->since.toLocalTime()),
                 StoreLock::lockFilePath(folder.path())));

    // Killed, the other program leaves its record behind; its lock went with it.
    other.killHard();
    // The same object that was refused can try again; a refusal leaves it usable.
    EXPECT_EQ(lock.acquire().outcome, StoreLock::Outcome::Acquired);
    const auto recorded = StoreLockHolder::fromText(readFile(StoreLock::lockFilePath(folder.path())));
    ASSERT_TRUE(recorded.has_value());
    EXPECT_EQ(recorded->processId, QCoreApplication::applicationPid());

    // A second hold in the same folder, even by the same process, is refused; released, it is free.
    EXPECT_EQ(StoreLock(folder.path()).acquire().outcome, StoreLock::Outcome::HeldElsewhere);
    lock.release();
    EXPECT_EQ(readFile(StoreLock::lockFilePath(folder.path())), QByteArray());
    // The temporary lock ends with this statement, and its hold with it.
    EXPECT_EQ(StoreLock(folder.path()).acquire().outcome, StoreLock::Outcome::Acquired);
}

// What a lock file that nobody locks may say: its record decides whether its holder may still run.
TEST(StoreLock, ARecordOfAProcessThatIsGoneIsTakenOverAndOneThatMayRunIsNot)
{
    WorkingFolder folder;
    const QString here = QSysInfo::machineHostName();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QString boot = StoreLockHolder::ofThisProcess().boot;
    const qint64 self = QCoreApplication::applicationPid();
    // A process of this user that runs another program, started before the record.
    QProcess otherProgram;
    // Gives a number that is alive but belongs to another program, so that being alive is not
    // enough to count as the holder. It must keep running until the loop is done.
    otherProgram.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(otherProgram.waitForStarted());
    const struct
    {
        const char *name;
        QByteArray record;
        StoreLock::Outcome outcome;
        // True where the record cannot be proved stale: the program is refused, but the message
        // also offers deleting the lock file as a way out.
        bool holderMayBeGone;
    } cases[] = {
        {"empty", QByteArray(), StoreLock::Outcome::Acquired, false},
        {"damaged", QByteArray("PELU-20USB\nhost=\x01\xff\npid=x\n", 24), StoreLock::Outcome::Acquired, false},
        {"someone else's file", "host=" + here.toUtf8() + "\npid=1\n", StoreLock::Outcome::Acquired, false},
        {"a process that ended", holder(here, endedProcess(), now, boot).toText(), StoreLock::Outcome::Acquired, false},
        // The number now belongs to a process that started after the record was written.
        {"a number used again", holder(here, self, now.addDays(-1), boot).toText(), StoreLock::Outcome::Acquired,
         false},
        {"an earlier boot", holder(here, self, now, QStringLiteral("another-boot")).toText(),
         StoreLock::Outcome::Acquired, false},
        // After a restart the number is the system's first process.
        {"pid 1", holder(here, 1, now, boot).toText(), StoreLock::Outcome::Acquired, false},
        {"a number another program has now", holder(here, otherProgram.processId(), now, boot).toText(),
         StoreLock::Outcome::Acquired, false},
        // The lock did not hold it, but the process still runs the program: only a human can tell.
        {"a process that runs", holder(here, self, now, boot).toText(), StoreLock::Outcome::HeldElsewhere, true},
        // The lock may not reach that computer through the share: only a human can tell it is gone.
        {"another computer", holder(QStringLiteral("racunar-2"), endedProcess(), now, QString()).toText(),
         StoreLock::Outcome::HeldElsewhere, true},
    };
    // Every case uses the same folder. The record is overwritten at the start of each pass and the
    // lock goes at its end, so no case sees the hold of the one before.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(StoreLock::lockFilePath(folder.path()), c.record);
        StoreLock lock(folder.path());
        const StoreLock::Result result = lock.acquire();
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.holderMayBeGone, c.holderMayBeGone);
        if (c.outcome == StoreLock::Outcome::Acquired) {
            const auto recorded = StoreLockHolder::fromText(readFile(StoreLock::lockFilePath(folder.path())));
            ASSERT_TRUE(recorded.has_value());
            EXPECT_EQ(recorded->processId, self);
        } else {
            // A refused program must not touch the record, since it is the only trace of the other
            // holder.
            EXPECT_EQ(readFile(StoreLock::lockFilePath(folder.path())), c.record) << "left as it was";
        }
        EXPECT_EQ(
            result.message().contains(QStringLiteral("obrisite datoteku ") + StoreLock::lockFilePath(folder.path())),
            c.holderMayBeGone);
    }
    otherProgram.kill();
    otherProgram.waitForFinished();
}

TEST(StoreLock, AFolderThatCannotBeWrittenNeedsNoLockAndABrokenLockFileFails)
{
    WorkingFolder folder;
    const QString readOnly = folder.file("read-only");
    ASSERT_TRUE(QDir().mkdir(readOnly));
    // The owner may list and enter the folder but not create a file in it, so no lock file can be
    // made.
    ASSERT_TRUE(QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ExeOwner));
    {
        FilePermissionsEnforced enforced;
        const StoreLock::Result result = StoreLock(readOnly).acquire();
        EXPECT_EQ(result.outcome, StoreLock::Outcome::Unwritable);
        // mayWrite tells only that no lock stands in the way: it is true here although the folder
        // itself cannot be written.
        EXPECT_TRUE(result.mayWrite());
    }

    const struct
    {
        const char *name;
        // Puts something other than a plain file at the lock file's path and tells whether that
        // worked.
        std::function<bool(const QString &lockFile)> make;
        QString reason;
    } broken[] = {
        {"a link", [&](const QString &lockFile) { return QFile::link(folder.file("elsewhere"), lockFile); },
         qt_error_string(ELOOP)},
        {"a folder", [](const QString &lockFile) { return QDir().mkdir(lockFile); }, qt_error_string(EISDIR)},
    };
    for (const auto &c : broken) {
        SCOPED_TRACE(c.name);
        const QString inside = folder.file(c.name);
        ASSERT_TRUE(QDir().mkdir(inside));
        const QString lockFile = StoreLock::lockFilePath(inside);
        ASSERT_TRUE(c.make(lockFile));
        // Unlike the unwritable folder, this one could be written by others, so failing to lock it
        // has to forbid writing.
        const StoreLock::Result result = StoreLock(inside).acquire();
        EXPECT_EQ(result.outcome, StoreLock::Outcome::Failed);
        EXPECT_FALSE(result.mayWrite());
        EXPECT_EQ(result.message(),
                  QStringLiteral("Podaci u direktorijumu %1 ne mogu da se zakljucaju za ovaj program.\r%2: %3")
                      .arg(inside, lockFile, c.reason));
    }
}

} // namespace
