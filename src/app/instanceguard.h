#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>

namespace pelu {

// Admits at most `limit` running instances per program file and user, whatever the current folder.
// Each admitted instance holds one lock file (a lock whose holder process is gone is taken over, so
// a killed instance never blocks a later start) and listens on a local socket named from the
// program path; a refused start asks the running instance through that socket to bring its window
// forward.
class InstanceGuard : public QObject
{
    Q_OBJECT

public:
    // The lock files and the socket live in `folder`, by default the user's runtime folder.
    explicit InstanceGuard(QString programPath, QString folder = defaultFolder(), QObject *parent = nullptr);
    ~InstanceGuard() override;

    // True when this start must end: every place is taken. A refused start has already asked the
    // running instance to raise its window. Throws CommandError when no lock file can be made.
    bool CheckPreviousInstance(int limit);
    // Gives this instance's place back; also safe for a refused start and when called twice.
    void ReleaseInstance();

    bool isCounted() const { return m_counted; }

    static QString defaultFolder();
    // The socket on which the first place's holder listens for raise requests.
    static QString serverName(const QString &programPath, const QString &folder = defaultFolder());

signals:
    // Another start of the same program file was refused and wants this instance's window shown.
    void raiseRequested();

private:
    QString lockFilePath(int place) const;
    void listenForRaiseRequests();
    void askRunningInstanceToRaise() const;

    QString m_programPath;
    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer m_server;
    bool m_counted = true;
};

} // namespace pelu
