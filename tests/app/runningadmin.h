#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace pelu::test {

struct AdminStart
{
    QStringList arguments{};
    QString storeSubfolder{}; // where the store is looked for, under the working folder (also the home)
    QString workingFolder{};  // empty: a fresh folder of its own
    QByteArray storeFile{};   // when set, the store file holds it before the start
};

// A pelu-admin started offscreen, from a copy of the program of its own so that tests running side
// by side never meet each other's instance; killed at the end of the test.
class RunningAdmin
{
public:
    explicit RunningAdmin(const AdminStart &start = {});
    ~RunningAdmin();

    QString workingFolder() const { return m_workingFolder; }
    QString dataFolder() const { return m_data; }
    QString storeFile() const { return m_data + QStringLiteral("/Database.xml"); }
    QString registerFile() const { return m_data + QStringLiteral("/KeysDatabase.xml"); }
    qint64 processId() const { return m_process.processId(); }

    // A first start writes both empty files while it loads; the register comes last.
    bool loaded();
    // The program waits in its event loop (its main window, or a box of the start that is open).
    bool waitsForTheUser();
    void signal(int signalNumber);
    bool endsNormally() { return endsWithStatus(0); }
    // Ends by itself (not by a signal) with that exit status.
    bool endsWithStatus(int status);
    bool waitForEnd();
    QByteArray standardError() { return m_process.readAllStandardError(); }
    bool running() const { return m_process.state() != QProcess::NotRunning; }

private:
    QTemporaryDir m_programFolder;
    QTemporaryDir m_ownFolder;
    QString m_workingFolder;
    QProcess m_process;
    QString m_data;
};

} // namespace pelu::test
