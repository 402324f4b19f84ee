#include "storelock.h"

#include "datetimetext.h"
#include "fileownership.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <cerrno>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pelu {

namespace {

const QByteArray RecordHeading = "PELU-20USB";
// Seconds by which a process's start, as the system counts it, may come after the moment it took the lock.
constexpr qint64 StartTolerance = 2;

QByteArray firstLineOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readLine().trimmed();
}

QString currentBoot()
{
    return QString::fromLatin1(firstLineOf(QStringLiteral("/proc/sys/kernel/random/boot_id")));
}

QString currentUser()
{
    const struct passwd *entry = ::getpwuid(::geteuid());
    return entry ? QString::fromLocal8Bit(entry->pw_name) : QString::number(::geteuid());
}

// When the process started, from the system's process table; nothing where the table is missing.
std::optional<QDateTime> processStart(qint64 processId)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(processId));
    QFile system(QStringLiteral("/proc/stat"));
    if (!stat.open(QIODevice::ReadOnly) || !system.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The fields after the name (which may hold anything, blanks and brackets too): the start is the
    // 20th of them, in clock ticks after the boot.
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 1).simplified().split(' ');
    if (fields.size() < 20)
        return std::nullopt;
    const qint64 ticks = fields.at(19).toLongLong();
    for (QByteArray entry = system.readLine(); !entry.isEmpty(); entry = system.readLine()) {
        if (entry.startsWith("btime ")) {
            const qint64 boot = entry.mid(6).trimmed().toLongLong();
            return QDateTime::fromSecsSinceEpoch(boot + ticks / ::sysconf(_SC_CLK_TCK), Qt::UTC);
        }
    }
    return std::nullopt;
}

// The program file a process of this host runs; nothing when the system does not say (a process of
// another user). A file replaced since the process started is named with " (deleted)" after it.
std::optional<QString> processProgram(qint64 processId)
{
    char target[4096];
    const ssize_t length =
        ::readlink(QByteArray("/proc/" + QByteArray::number(processId) + "/exe").constData(), target, sizeof target);
    if (length <= 0 || size_t(length) == sizeof target)
        return std::nullopt;
    QString program = QFile::decodeName(QByteArray(target, length));
    if (program.endsWith(QLatin1StringView(" (deleted)")))
        program.chop(10);
    return program;
}

// The command name the system keeps for every process, readable by anyone: the first 15 bytes of
// its program file's name.
QByteArray processCommand(qint64 processId)
{
    return firstLineOf(QStringLiteral("/proc/%1/comm").arg(processId));
}

// Whether the process that wrote the record (on this host) still runs: a process of that number,
// running the recorded program, that started before the record was written. The number of a process
// that ended may be given to a later one (after a restart pid 1 is the system's own), and a record of
// an earlier boot is gone in any case.
bool recordedProcessRuns(const StoreLockHolder &holder)
{
    if (!holder.boot.isEmpty() && holder.boot != currentBoot())
        return false;
    if (holder.processId <= 0 || (::kill(pid_t(holder.processId), 0) != 0 && errno == ESRCH))
        return false;
    const std::optional<QDateTime> started = processStart(holder.processId);
    if (started && holder.since.isValid() && *started > holder.since.addSecs(StartTolerance))
        return false;
    if (holder.program.isEmpty())
        return true;
    if (const std::optional<QString> program = processProgram(holder.processId))
        return *program == holder.program;
    // Its program file is hidden from this user (a process of another user): its command name tells.
    constexpr qsizetype CommandLength = 15;
    return processCommand(holder.processId) ==
           QFile::encodeName(QFileInfo(holder.program).fileName()).left(CommandLength);
}

QByteArray readRecord(int descriptor)
{
    QByteArray text(4096, Qt::Uninitialized);
    const ssize_t count = ::pread(descriptor, text.data(), size_t(text.size()), 0);
    return count > 0 ? text.left(count) : QByteArray();
}

// The holder a locked file names. The winner of two programs started at once writes its record a
// moment after it took the lock: the loser waits that moment for it.
std::optional<StoreLockHolder> holderOfLocked(int descriptor)
{
    constexpr int Attempts = 50;
    constexpr useconds_t Pause = 20000;
    for (int attempt = 0;; ++attempt) {
        std::optional<StoreLockHolder> holder = StoreLockHolder::fromText(readRecord(descriptor));
        if (holder || attempt == Attempts)
            return holder;
        ::usleep(Pause);
    }
}

QString singleLine(QString text)
{
    return text.replace(u'\n', u' ').replace(u'\r', u' ');
}

// The lock itself does not reach every share (and some refuse it): the record then decides alone.
bool lockUnsupported(int error)
{
    return error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS || error == EINVAL;
}

} // namespace

StoreLockHolder StoreLockHolder::ofThisProcess()
{
    return {QSysInfo::machineHostName(),     currentUser(), QCoreApplication::applicationPid(),
            QDateTime::currentDateTimeUtc(), currentBoot(), QCoreApplication::applicationFilePath()};
}

QByteArray StoreLockHolder::toText() const
{
    QByteArray text = RecordHeading + '\n';
    const auto add = [&](const char *key, const QString &value) {
        text.append(key).append('=').append(singleLine(value).toUtf8()).append('\n');
    };
    add("host", host);
    add("user", user);
    add("pid", QString::number(processId));
    add("since", since.toUTC().toString(Qt::ISODate));
    add("boot", boot);
    add("program", program);
    return text;
}

std::optional<StoreLockHolder> StoreLockHolder::fromText(const QByteArray &text)
{
    const QList<QByteArray> lines = text.split('\n');
    if (lines.isEmpty() || lines.first().trimmed() != RecordHeading)
        return std::nullopt;
    StoreLockHolder holder;
    for (const QByteArray &line : lines) {
        const qsizetype equals = line.indexOf('=');
        if (equals < 0)
            continue;
        const QByteArray key = line.left(equals);
        const QString value = QString::fromUtf8(line.mid(equals + 1)).trimmed();
        if (key == "host")
            holder.host = value;
        else if (key == "user")
            holder.user = value;
        else if (key == "pid")
            holder.processId = value.toLongLong();
        else if (key == "since")
            holder.since = QDateTime::fromString(value, Qt::ISODate);
        else if (key == "boot")
            holder.boot = value;
        else if (key == "program")
            holder.program = value;
    }
    if (holder.host.isEmpty() || holder.processId <= 0)
        return std::nullopt;
    return holder;
}

QString StoreLockHolder::description() const
{
    QString text = QStringLiteral("korisnik %1 na racunaru %2 (proces %3").arg(user, host).arg(processId);
    if (!program.isEmpty())
        text += QStringLiteral(", ") + QDir::toNativeSeparators(program);
    text += u')';
    if (since.isValid())
        text += QStringLiteral(", od ") + dateTimeText(since.toLocalTime());
    return text;
}

QString StoreLock::Result::message() const
{
    const QString folder = QDir::toNativeSeparators(QFileInfo(lockFile).path());
    if (outcome == Outcome::Failed)
        return QStringLiteral("Podaci u direktorijumu %1 ne mogu da se zakljucaju za ovaj program.\r%2: %3")
            .arg(folder, QDir::toNativeSeparators(lockFile), reason);
    if (outcome != Outcome::HeldElsewhere)
        return {};
    const QString text = QStringLiteral("Podaci u direktorijumu %1 su vec otvoreni u drugom programu: %2.\r"
                                        "Dva programa ne mogu istovremeno menjati iste podatke.\r")
                             .arg(folder, holder ? holder->description() : QStringLiteral("nepoznat program"));
    const QString file = QDir::toNativeSeparators(lockFile);
    if (holderMayBeGone)
        return text + QStringLiteral("Ako taj program vise ne radi, obrisite datoteku %1 i pokrenite program ponovo.")
                          .arg(file);
    return text +
           QStringLiteral("Podatke drzi zakljucane datoteka %1 dok taj program radi: zatvorite ga, pa pokrenite ovaj "
                          "program ponovo.")
               .arg(file);
}

StoreLock::StoreLock(QString folder) : m_folder(std::move(folder)) {}

StoreLock::~StoreLock()
{
    release();
}

QString StoreLock::lockFilePath(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral(".store.lock"));
}

StoreLock::Result StoreLock::acquire()
{
    release();
    Result result;
    result.lockFile = lockFilePath(m_folder);
    const QByteArray path = QFile::encodeName(result.lockFile);
    const auto failed = [&](Outcome outcome, int error) {
        result.outcome = outcome;
        result.reason = qt_error_string(error);
        return result;
    };

    bool writable = true;
    int descriptor =
        ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, newFileMode(m_folder));
    if (descriptor >= 0) {
        if (const std::optional<FileOwner> owner = ownerOfNewEntriesIn(m_folder)) {
            [[maybe_unused]] const int given = ::fchown(descriptor, owner->user, owner->group);
        }
    } else if (errno == EEXIST) {
        descriptor = ::open(path.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
        // A lock file of another user in a shared folder still takes a lock, though no record.
        if (descriptor < 0 && errno == EACCES) {
            descriptor = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
            writable = false;
        }
    }
    if (descriptor < 0) {
        const int error = errno;
        const bool folderUnwritable =
            error == EROFS || ::faccessat(AT_FDCWD, QFile::encodeName(m_folder).constData(), W_OK, AT_EACCESS) != 0;
        return failed(folderUnwritable ? Outcome::Unwritable : Outcome::Failed, error);
    }

    bool locked = ::flock(descriptor, LOCK_EX | LOCK_NB) == 0;
    if (!locked && (errno == EWOULDBLOCK || !lockUnsupported(errno))) {
        const int error = errno;
        result.holder = error == EWOULDBLOCK ? holderOfLocked(descriptor) : std::nullopt;
        ::close(descriptor);
        if (error != EWOULDBLOCK)
            return failed(Outcome::Failed, error);
        result.outcome = Outcome::HeldElsewhere;
        return result;
    }
    // Free as far as the lock can tell: the record decides whether its holder may still run.
    if (const std::optional<StoreLockHolder> recorded = StoreLockHolder::fromText(readRecord(descriptor))) {
        const bool thisHost = recorded->host == QSysInfo::machineHostName();
        if (!thisHost || recordedProcessRuns(*recorded)) {
            ::close(descriptor);
            result.outcome = Outcome::HeldElsewhere;
            result.holder = recorded;
            result.holderMayBeGone = true;
            return result;
        }
    }
    m_descriptor = descriptor;
    if (writable) {
        const QByteArray record = StoreLockHolder::ofThisProcess().toText();
        m_recordWritten = ::ftruncate(descriptor, 0) == 0 &&
                          ::pwrite(descriptor, record.constData(), size_t(record.size()), 0) == record.size();
        ::fsync(descriptor);
    }
    result.outcome = Outcome::Acquired;
    return result;
}

void StoreLock::release()
{
    if (m_descriptor < 0)
        return;
    // The file stays: removing it could let two programs lock two files of one name.
    if (m_recordWritten && ::ftruncate(m_descriptor, 0) == 0)
        ::fsync(m_descriptor);
    ::close(m_descriptor);
    m_descriptor = -1;
    m_recordWritten = false;
}

} // namespace pelu
