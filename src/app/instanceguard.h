#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

namespace pelu {

// Admits at most `limit` running instances per program file and user, whatever the current folder
// and the environment. Each admitted instance holds a lock on one place file; the system drops the
// lock with the process, so a killed instance never blocks a later start, and what a place file
// holds never matters. The first place's holder listens on a local socket named from the program
// path; a refused start asks it through that socket to bring its window forward.
class InstanceGuard : public QObject
{
    Q_OBJECT

public:
    // The place files and the socket live in `folder`, by default defaultFolder(). The folder is made
    // when missing and must be private to the user: a directory of its own (no link), owned by the
    // user, closed to everyone else; the error of a refused one names it, its owner and the remedy.
    explicit InstanceGuard(QString programPath, QString folder = defaultFolder(), QObject *parent = nullptr);
    ~InstanceGuard() override;

    // True when this start must end: every place is taken. A refused start has already asked the
    // running instance to raise its window. Throws CommandError when the folder is not private or
    // no place file can be made.
    [[nodiscard]] bool CheckPreviousInstance(int limit);
    // Gives this instance's place back; also safe for a refused start and when called twice.
    void ReleaseInstance();

    bool isCounted() const { return m_counted; }

    // Fixed for each user, so that every start of the user meets it: /run/user/<user id> when the
    // login manager made it (private to the user, so nobody else can take the place first), else
    // /tmp/pelu-admin-<user id>.
    static QString defaultFolder();
    // The same choice under other roots than /run/user and /tmp.
    static QString folderUnder(const QString &runtimeRoot, const QString &fallbackRoot);
    // The socket on which the first place's holder listens for raise requests.
    static QString serverName(const QString &programPath, const QString &folder = defaultFolder());

signals:
    // Another start of the same program file was refused and wants this instance's window shown.
    void raiseRequested();

private:
    QString placeFilePath(int place) const;
    void markFolderInUse();
    void listenForRaiseRequests();
    void askRunningInstanceToRaise() const;

    QString m_programPath;
    QString m_folder;
    int m_placeFile = -1;   // open and locked while this instance holds a place
    int m_folderInUse = -1; // the folder, open with a shared lock while a place is held
    QLocalServer m_server;
    bool m_counted = true;
};

} // namespace pelu
