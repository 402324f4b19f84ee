/*
 * Tests that no more than a given number of instances of one program hold a place at once. Some
 * tests start copies of the program as child processes and judge them by whether they exit or keep
 * running; others create InstanceGuard objects in this process and call CheckPreviousInstance,
 * where false means admitted and true refused. Where two processes compete, holdsPlace first waits
 * until the first one listens, since a second start made too early could win the place itself.
 */
#include "commanderror.h"
#include "instanceguard.h"
#include "otheruser.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pelu::test {
namespace {

const QString kAdmin = QStringLiteral(PELU_ADMIN_PATH);
// An upper bound, not a delay: the wait returns as soon as the process ends.
constexpr int kRefusedWithinMs = 10000;
// A passing keepsRunning waits this whole time, so each such check adds 1.5 s to its test.
constexpr int kStillRunningAfterMs = 1500;

// A pelu-admin process started in a folder of its own; killed at the end of the test.
class AdminProcess
{
public:
    // `environment` changes the test's own environment: a value sets a variable, an empty one removes it.
    explicit AdminProcess(const QString &program, const QHash<QString, QString> &environment = {})
    {
        m_process.setProgram(program);
        m_process.setWorkingDirectory(m_folder.path());
        // Starts from the test's whole environment, so a variable not named here reaches the child
        // unchanged.
        QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
        variables.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Applied after the platform setting, so a caller can replace or remove that one too.
        for (auto it = environment.begin(); it != environment.end(); ++it) {
            if (it.value().isEmpty())
                variables.remove(it.key());
            else
                variables.insert(it.key(), it.value());
        }
        m_process.setProcessEnvironment(variables);
        m_process.start();
        m_process.waitForStarted();
    }
    ~AdminProcess()
    {
        // Killing a process that has already ended does nothing, so this also serves refused
        // starts. The wait makes sure that no running process is left when the members are
        // destroyed.
        m_process.kill();
        m_process.waitForFinished();
    }
    bool endsSoon() { return m_process.waitForFinished(kRefusedWithinMs); }
    bool keepsRunning() { return !m_process.waitForFinished(kStillRunningAfterMs); }
    // The process starts in an empty folder of its own, so an entry found there is one it made.
    bool touchedItsFolder() const { return !QDir(m_folder.path()).isEmpty(); }
    // SIGKILL cannot be caught: the process runs no cleanup, and what it kept on disk stays as it
    // was.
    void killHard()
    {
        ::kill(pid_t(m_process.processId()), SIGKILL);
        m_process.waitForFinished();
    }
    QProcess &process() { return m_process; }

private:
    // Declared before m_process and so destroyed after it: the folder is removed once the process
    // is gone.
    QTemporaryDir m_folder;
    QProcess m_process;
};

// A copy of pelu-admin of the test's own, so that tests running side by side (and a tool the user
// runs) never meet each other's instances.
class ProgramCopy
{
public:
    // QFile::copy carries the permissions over, so the copy can be executed.
    ProgramCopy() { QFile::copy(kAdmin, path()); }
    QString path() const { return m_folder.filePath(QStringLiteral("pelu-admin")); }

private:
    QTemporaryDir m_folder;
};

// Waits until a running instance of the program listens for raise requests, which it does once it
// holds its place. Connecting without a request raises nothing.
bool holdsPlace(const QString &program)
{
    // At most 200 tries with a pause of 50 ms after each failed one, so the pauses alone allow 10
    // s. A new socket for each try keeps a failed connection from affecting the next.
    for (int attempt = 0; attempt < 200; ++attempt) {
        QLocalSocket socket;
        socket.connectToServer(InstanceGuard::serverName(program));
        if (socket.waitForConnected(50))
            return true;
        QThread::msleep(50);
    }
    return false;
}

TEST(InstanceGuard, ASecondStartOfTheSameProgramIsRefusedWhateverTheFolder)
{
    ProgramCopy program;
    AdminProcess first(program.path());
    ASSERT_TRUE(holdsPlace(program.path()));
    AdminProcess second(program.path());
    ASSERT_TRUE(second.endsSoon());
    // A refusal counts as a normal end, so the exit code alone does not prove it; the empty folder
    // does.
    EXPECT_EQ(second.process().exitCode(), 0);
    EXPECT_FALSE(second.touchedItsFolder()) << "a refused start touches no store";
    EXPECT_TRUE(first.keepsRunning());
}

TEST(InstanceGuard, ARefusedStartAsksTheRunningInstanceToComeForward)
{
    ProgramCopy program;
    // This guard takes the place that belongs to the copy's path, so the child started from that
    // path is refused and its request arrives here as a signal.
    InstanceGuard running(program.path());
    ASSERT_FALSE(running.CheckPreviousInstance(1));
    QSignalSpy raised(&running, &InstanceGuard::raiseRequested);
    AdminProcess refused(program.path());
    ASSERT_TRUE(refused.endsSoon());
    // The request may have arrived while endsSoon was waiting, or it may still be on its way. The
    // count covers the first case; wait() alone would look only for a further signal and miss it.
    EXPECT_TRUE(raised.count() > 0 || raised.wait(5000));
}

TEST(InstanceGuard, ACopyInAnotherFolderIsAdmitted)
{
    // Both copies have the same content, so only their paths can tell them apart.
    ProgramCopy program, copyElsewhere;
    AdminProcess first(program.path());
    ASSERT_TRUE(holdsPlace(program.path()));
    AdminProcess second(copyElsewhere.path());
    EXPECT_TRUE(second.keepsRunning());
    EXPECT_TRUE(first.keepsRunning());
}

TEST(InstanceGuard, AKilledInstanceNeverBlocksTheNextStart)
{
    ProgramCopy program;
    {
        AdminProcess killed(program.path());
        ASSERT_TRUE(holdsPlace(program.path()));
        killed.killHard();
    }
    AdminProcess next(program.path());
    EXPECT_TRUE(next.keepsRunning());
}

TEST(InstanceGuard, TheGuardsPlaceDoesNotDependOnTheEnvironment)
{
    ProgramCopy program;
    const QTemporaryDir runtimeFolder, tempFolder;
    // The two starts get different values for both variables. A guard that chose its folder by
    // either of them would look in two places and admit the second start.
    AdminProcess first(program.path(), {{QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder.path()}});
    ASSERT_TRUE(holdsPlace(program.path()));
    AdminProcess second(program.path(), {{QStringLiteral("XDG_RUNTIME_DIR"), QString()},
                                         {QStringLiteral("TMPDIR"), tempFolder.path()}});
    EXPECT_TRUE(second.endsSoon());
    EXPECT_TRUE(first.keepsRunning());
}

// A lock file nobody holds is left over, whatever it says: the next start takes it over.
TEST(InstanceGuard, ALockFileNobodyHoldsNeverBlocksAStart)
{
    const QTemporaryDir folder;
    const QString program = folder.filePath(QStringLiteral("tool"));
    QString lockFile;
    {
        // The lock file's name is read from the folder while this guard holds it. The guard goes
        // at the end of the block and leaves a file that nobody holds.
        InstanceGuard first(program, folder.path());
        ASSERT_FALSE(first.CheckPreviousInstance(1));
        const QStringList locks = QDir(folder.path()).entryList({QStringLiteral("*.lock")}, QDir::Files);
        ASSERT_EQ(locks.size(), 1);
        lockFile = folder.filePath(locks.first());
    }
    const QByteArray thisHost = QSysInfo::machineHostName().toUtf8();
    // An empty file, binary bytes, a process of another machine, and this very process, which is
    // alive on this host. The last would look held to a check that went by the written process
    // number. The binary case passes its length because it begins with a zero byte, where a C
    // string would end: 3 + 7 + 3 = 13.
    const QByteArray contents[] = {
        QByteArray(),
        QByteArray("\x00\xFF\x13garbage\n\n\n", 13),
        "4242\npelu-admin\nanother-machine\n",
        QByteArray::number(QCoreApplication::applicationPid()) + "\ntest_instanceguard\n" + thisHost + "\n",
    };
    for (const QByteArray &content : contents) {
        QFile file(lockFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        file.close();
        // Destroyed at the end of each round, so the next content meets a free place again.
        InstanceGuard next(program, folder.path());
        EXPECT_FALSE(next.CheckPreviousInstance(1)) << content.toHex().toStdString();
        EXPECT_TRUE(InstanceGuard(program, folder.path()).CheckPreviousInstance(1)) << "and holds it then";
    }
}

// Cleaners of temporary files pass over a locked folder: the folder stays while an instance runs.
TEST(InstanceGuard, ItsFolderIsLockedAgainstCleanersWhileAPlaceIsHeld)
{
    const QTemporaryDir folder;
    // A flock lock belongs to one opening of the folder, so opening it anew conflicts with the
    // guard's lock even within one process. The try does not block, and closing the file gives
    // back a lock it did get.
    const auto folderLockedByOthers = [&] {
        const int file = ::open(QFile::encodeName(folder.path()).constData(), O_RDONLY | O_DIRECTORY);
        const bool locked = ::flock(file, LOCK_EX | LOCK_NB) != 0;
        ::close(file);
        return locked;
    };
    InstanceGuard guard(folder.filePath(QStringLiteral("tool")), folder.path());
    ASSERT_FALSE(guard.CheckPreviousInstance(1));
    EXPECT_TRUE(folderLockedByOthers());
    guard.ReleaseInstance();
    EXPECT_FALSE(folderLockedByOthers());
}

TEST(InstanceGuard, PlacesFollowTheLimitAndComeBackWhenReleased)
{
    const QTemporaryDir folder;
    const QString program = folder.filePath(QStringLiteral("tool"));
    // Three guards on one folder and one program path stand for three starts of the program.
    InstanceGuard first(program, folder.path()), second(program, folder.path()), third(program, folder.path());
    EXPECT_FALSE(first.CheckPreviousInstance(2));
    EXPECT_FALSE(second.CheckPreviousInstance(2));
    EXPECT_TRUE(third.CheckPreviousInstance(2));
    EXPECT_FALSE(third.isCounted());
    // If this freed a place, the temporary guard on the next line would be admitted.
    third.ReleaseInstance(); // a refused start gives nothing back
    EXPECT_TRUE(InstanceGuard(program, folder.path()).CheckPreviousInstance(2));

    // One of the two places becomes free while second keeps the other.
    first.ReleaseInstance();
    InstanceGuard again(program, folder.path());
    EXPECT_FALSE(again.CheckPreviousInstance(2));
    EXPECT_TRUE(again.isCounted());
}

TEST(InstanceGuard, NoPlaceForTheLockEndsTheStartWithAnError)
{
    InstanceGuard guard(QStringLiteral("/usr/bin/tool"), QStringLiteral("/nonexistent/folder"));
    EXPECT_THROW(static_cast<void>(guard.CheckPreviousInstance(1)), CommandError);
}

TEST(InstanceGuard, ItsFolderIsMadePrivateAndRefusedWhenOthersCouldReachIt)
{
    const QTemporaryDir parent;
    const QString program = parent.filePath(QStringLiteral("tool"));
    const QString made = parent.filePath(QStringLiteral("made"));
    // The folder does not exist yet, so the guard has to make it. The check that follows wants
    // every group and other permission bit clear. The link case below points to this folder.
    EXPECT_FALSE(InstanceGuard(program, made).CheckPreviousInstance(1));
    EXPECT_EQ(QFile::permissions(made) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther |
                                          QFile::ExeGroup | QFile::ExeOther),
              QFile::Permissions());

    const QString me = QString::fromLocal8Bit(::getpwuid(::geteuid())->pw_name);
    const QString opening = QStringLiteral("Program ne moze da proveri da li je vec pokrenut: ");
    // Each case makes something at the given path that must be refused. Its message repeats %1,
    // and a single arg() call fills in both places.
    const struct
    {
        const char *name;
        std::function<bool(const QString &path)> make;
        QString message; // %1 the folder
    } cases[] = {
        {"open", [](const QString &path) { return QDir().mkdir(path) && ::chmod(QFile::encodeName(path), 0755) == 0; },
         opening + "direktorijum %1 (vlasnik " + me +
             ") je otvoren i za druge korisnike.\rZatvorite ga za njih (chmod 700 %1), pa pokrenite program ponovo."},
        {"link", [&](const QString &path) { return QFile::link(made, path); },
         opening + "%1 (vlasnik " + me + ") nije direktorijum.\rUklonite ga (rm %1), pa pokrenite program ponovo."},
        // Made by another user before this user's first start: only an administrator can remove it.
        {"foreign",
         [](const QString &path) {
             // The mode is private, so the owner alone makes this folder unacceptable.
             return QDir().mkdir(path) && ::chmod(QFile::encodeName(path), 0700) == 0 && giveToOtherUser(path);
         },
         opening + "direktorijum %1 pripada korisniku nobody.\rNeka ga administrator ukloni (sudo rm -r %1), pa "
                   "pokrenite program ponovo."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Giving a folder away may be impossible for the user running the test; then this case
        // alone is passed over. The std::string makes == compare the text, not the pointers.
        if (c.name == std::string("foreign") && !otherUserUnavailable().isEmpty())
            continue;
        const QString path = parent.filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(c.make(path));
        // Caught by hand because the exact message has to be compared, not just the type.
        try {
            static_cast<void>(InstanceGuard(program, path).CheckPreviousInstance(1));
            ADD_FAILURE() << "admitted";
        } catch (const CommandError &error) {
            EXPECT_EQ(error.message(), c.message.arg(path));
        }
    }
}

// The login manager's runtime folder of the user is private to them; anything else there is passed
// over for the user's own folder under the fallback root.
TEST(InstanceGuard, ItLivesInTheUsersRuntimeFolderWhenThereIsOne)
{
    const QTemporaryDir runtimeRoot, fallbackRoot;
    const QString user = QString::number(::geteuid());
    const QString runtime = QDir(runtimeRoot.path()).filePath(user);
    const QString fallback = QDir(fallbackRoot.path()).filePath("pelu-admin-" + user);
    // Private and owned by the user, this folder would be accepted itself, so the link case is
    // turned down only for being a link.
    const QString elsewhere = QDir(fallbackRoot.path()).filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkdir(elsewhere));
    ASSERT_EQ(::chmod(QFile::encodeName(elsewhere), 0700), 0);
    const struct
    {
        const char *name;
        std::function<bool()> make; // the runtime folder as the case has it
        bool used;
    } cases[] = {
        {"none", [] { return true; }, false},
        {"the user's", [&] { return QDir().mkdir(runtime) && ::chmod(QFile::encodeName(runtime), 0700) == 0; }, true},
        {"open to others", [&] { return QDir().mkdir(runtime) && ::chmod(QFile::encodeName(runtime), 0755) == 0; },
         false},
        {"a link", [&] { return QFile::link(elsewhere, runtime); }, false},
        {"another user's",
         [&] {
             // When the folder cannot be given away it stays the user's own, and the expected
             // result of the case changes to used.
             return QDir().mkdir(runtime) && ::chmod(QFile::encodeName(runtime), 0700) == 0 &&
                    (!otherUserUnavailable().isEmpty() || giveToOtherUser(runtime));
         },
         !otherUserUnavailable().isEmpty()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A link is removed as a link, without following it into the folder it points to.
        if (QFileInfo(runtime).isSymLink())
            QFile::remove(runtime);
        else
            QDir(runtime).removeRecursively();
        ASSERT_TRUE(c.make());
        const QString folder = InstanceGuard::folderUnder(runtimeRoot.path(), fallbackRoot.path());
        EXPECT_EQ(folder, c.used ? runtime : fallback);
        // The chosen folder must also work: the guard is admitted both in an existing runtime
        // folder and in the fallback, which the test never creates.
        InstanceGuard guard(QStringLiteral("/usr/bin/tool"), folder);
        EXPECT_FALSE(guard.CheckPreviousInstance(1));
    }
}

} // namespace
} // namespace pelu::test
