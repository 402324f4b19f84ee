#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>
#include <vector>

namespace pelu {

// Admits at most `limit` running instances per program file and user, whatever the current folder. Each
// admitted instance holds one lock file (a lock whose holder process is gone is taken over, so a killed
// instance never blocks a later start) and listens on a local socket named from the program path;
// a refused start asks the running instance through that socket to bring its window forward.
class InstanceGuard : public QObject
{
    Q_OBJECT

public:
    explicit InstanceGuard(QString programPath, QObject *parent = nullptr);
    ~InstanceGuard() override;

    // True when this start must end: every place is taken. A refused start has already asked the
    // running instance to raise its window.
    bool CheckPreviousInstance(int limit);
    // Gives this instance's place back; also safe for a refused start and when called twice.
    void ReleaseInstance();

    bool isCounted() const { return m_counted; }

    // Names derived from the program path: the lock file of a place and the local socket.
    static QString lockFilePath(const QString &programPath, int place);
    static QString serverName(const QString &programPath);

signals:
    // Another start of the same program file was refused and wants this instance's window shown.
    void raiseRequested();

private:
    void listenForRaiseRequests();
    void askRunningInstanceToRaise() const;

    QString m_programPath;
    std::vector<std::unique_ptr<QLockFile>> m_locks;
    QLockFile *m_heldLock = nullptr;
    QLocalServer m_server;
    bool m_counted = true;
};

} // namespace pelu
