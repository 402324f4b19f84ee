#include "instanceguard.h"

#include "commanderror.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QStandardPaths>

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

// The user's own runtime folder: another user's instance of the same program file neither blocks
// nor receives this user's starts.
QString InstanceGuard::defaultFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return folder.isEmpty() ? QDir::tempPath() : folder;
}

QString InstanceGuard::serverName(const QString &programPath, const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("pelu-admin-%1.socket").arg(programToken(programPath)));
}

QString InstanceGuard::lockFilePath(int place) const
{
    return QDir(m_folder).filePath(QStringLiteral("pelu-admin-%1-%2.lock").arg(programToken(m_programPath)).arg(place));
}

bool InstanceGuard::CheckPreviousInstance(int limit)
{
    for (int place = 0; place < limit; ++place) {
        auto lock = std::make_unique<QLockFile>(lockFilePath(place));
        // Only a lock whose holder is gone counts as stale, however long the holder has been running.
        lock->setStaleLockTime(0);
        if (lock->tryLock(0)) {
            m_lock = std::move(lock);
            if (place == 0)
                listenForRaiseRequests();
            return false;
        }
        if (lock->error() != QLockFile::LockFailedError)
            throw CommandError(QStringLiteral("Cannot create the instance lock %1").arg(lockFilePath(place)));
    }
    m_counted = false;
    askRunningInstanceToRaise();
    return true;
}

void InstanceGuard::ReleaseInstance()
{
    m_server.close();
    m_lock.reset();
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
