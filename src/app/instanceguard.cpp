#include "instanceguard.h"

#include "commanderror.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pelu {

namespace {

const QByteArray kRaiseRequest = "raise\n";
constexpr int kRequestTimeoutMs = 1000;

// A short stable token for the program file: local socket names are limited in length.
QString programToken(const QString &programPath)
{
    const QString canonical = QFileInfo(programPath).canonicalFilePath();
    const QString path = canonical.isEmpty() ? QFileInfo(programPath).absoluteFilePath() : canonical;
    return QString::fromLatin1(QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha1).toHex().left(24));
}

[[noreturn]] void throwSystemError(const QString &what, const QString &path, int error)
{
    throw CommandError(QStringLiteral("%1 %2: %3").arg(what, path, QString::fromLocal8Bit(std::strerror(error))));
}

QString userName(uid_t user)
{
    const struct passwd *entry = ::getpwuid(user);
    return entry ? QString::fromLocal8Bit(entry->pw_name) : QString::number(user);
}

bool isPrivateFolder(const struct stat &status)
{
    return S_ISDIR(status.st_mode) && status.st_uid == ::geteuid() && (status.st_mode & 077) == 0;
}

// The place files in the folder decide which start runs, so a folder that another user could reach
// or swap is refused, with what the user can do about it.
[[noreturn]] void refuseFolder(const QString &folder, const struct stat &status)
{
    const QString owner = userName(status.st_uid);
    const QString opening = QStringLiteral("Program ne moze da proveri da li je vec pokrenut: ");
    if (status.st_uid != ::geteuid())
        throw CommandError(opening + QStringLiteral("direktorijum %1 pripada korisniku %2.\r"
                                                    "Neka ga administrator ukloni (sudo rm -r %1), "
                                                    "pa pokrenite program ponovo.")
                                         .arg(folder, owner));
    if (!S_ISDIR(status.st_mode))
        throw CommandError(opening + QStringLiteral("%1 (vlasnik %2) nije direktorijum.\r"
                                                    "Uklonite ga (rm %1), pa pokrenite program ponovo.")
                                         .arg(folder, owner));
    throw CommandError(opening + QStringLiteral("direktorijum %1 (vlasnik %2) je otvoren i za druge korisnike.\r"
                                                "Zatvorite ga za njih (chmod 700 %1), pa pokrenite program ponovo.")
                                     .arg(folder, owner));
}

// Makes the folder when missing; refuses one that is not private to the user.
void ensurePrivateFolder(const QString &folder)
{
    const QByteArray path = QFile::encodeName(folder);
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        throwSystemError(QStringLiteral("Program ne moze da napravi direktorijum"), folder, errno);
    struct stat status;
    if (::lstat(path.constData(), &status) != 0)
        throwSystemError(QStringLiteral("Program ne moze da napravi direktorijum"), folder, errno);
    if (!isPrivateFolder(status))
        refuseFolder(folder, status);
}

} // namespace

InstanceGuard::InstanceGuard(QString programPath, QString folder, QObject *parent)
    : QObject(parent), m_programPath(std::move(programPath)), m_folder(std::move(folder))
{
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server.nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (socket->readAll().contains(kRaiseRequest))
                    emit raiseRequested();
            });
        }
    });
}

InstanceGuard::~InstanceGuard()
{
    ReleaseInstance();
}

// Not the runtime or temporary folder of the environment: a start with other variables set must
// still meet the running instance.
QString InstanceGuard::defaultFolder()
{
    return folderUnder(QStringLiteral("/run/user"), QStringLiteral("/tmp"));
}

QString InstanceGuard::folderUnder(const QString &runtimeRoot, const QString &fallbackRoot)
{
    const QString runtime = QDir(runtimeRoot).filePath(QString::number(::geteuid()));
    struct stat status;
    if (::lstat(QFile::encodeName(runtime).constData(), &status) == 0 && isPrivateFolder(status))
        return runtime;
    return QDir(fallbackRoot).filePath(QStringLiteral("pelu-admin-%1").arg(::geteuid()));
}

QString InstanceGuard::serverName(const QString &programPath, const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("pelu-admin-%1.socket").arg(programToken(programPath)));
}

QString InstanceGuard::placeFilePath(int place) const
{
    return QDir(m_folder).filePath(QStringLiteral("pelu-admin-%1-%2.lock").arg(programToken(m_programPath)).arg(place));
}

bool InstanceGuard::CheckPreviousInstance(int limit)
{
    ensurePrivateFolder(m_folder);
    for (int place = 0; place < limit; ++place) {
        const QString path = placeFilePath(place);
        const int file = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (file < 0)
            throwSystemError(QStringLiteral("Program ne moze da napravi datoteku"), path, errno);
        // The place file stays when the instance ends; only the lock on it tells that a place is taken.
        if (::flock(file, LOCK_EX | LOCK_NB) == 0) {
            m_placeFile = file;
            markFolderInUse();
            if (place == 0)
                listenForRaiseRequests();
            return false;
        }
        const int error = errno;
        ::close(file);
        if (error != EWOULDBLOCK)
            throwSystemError(QStringLiteral("Program ne moze da zakljuca datoteku"), path, error);
    }
    m_counted = false;
    askRunningInstanceToRaise();
    return true;
}

void InstanceGuard::ReleaseInstance()
{
    m_server.close();
    for (int *file : {&m_placeFile, &m_folderInUse}) {
        if (*file >= 0)
            ::close(*file);
        *file = -1;
    }
}

// A cleaner of old temporary files (systemd-tmpfiles) leaves a folder alone while it is locked, so
// the place file of an instance that runs for weeks is not removed under it.
void InstanceGuard::markFolderInUse()
{
    m_folderInUse = ::open(QFile::encodeName(m_folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_folderInUse >= 0)
        ::flock(m_folderInUse, LOCK_SH | LOCK_NB);
}

void InstanceGuard::listenForRaiseRequests()
{
    // The lock is ours, so a socket left behind by a killed instance can be removed safely.
    const QString name = serverName(m_programPath, m_folder);
    QLocalServer::removeServer(name);
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    m_server.listen(name);
}

void InstanceGuard::askRunningInstanceToRaise() const
{
    QLocalSocket socket;
    socket.connectToServer(serverName(m_programPath, m_folder));
    if (!socket.waitForConnected(kRequestTimeoutMs))
        return;
    socket.write(kRaiseRequest);
    socket.waitForBytesWritten(kRequestTimeoutMs);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(kRequestTimeoutMs);
}

} // namespace pelu
