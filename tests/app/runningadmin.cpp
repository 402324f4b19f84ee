/*
 * Runs the admin program as a process of its own and watches it from outside. The constructor
 * prepares the folder and the store file and starts the program; the tests then wait for signs of
 * its progress, send it signals and check how it ends. Waits are bounded, so a program that hangs
 * gives false.
 */
#include "runningadmin.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QThread>
#include <csignal>

namespace pelu::test {

namespace {

const QString kAdmin = QStringLiteral(PELU_ADMIN_PATH);
constexpr int kWithinMs = 20000;
constexpr int kPollMs = 20;

template <typename Condition> bool becomesTrue(Condition &&condition)
{
    // 20000 / 20 gives 1000 tries; the time the condition itself takes comes on top.
    for (int attempt = 0; attempt < kWithinMs / kPollMs; ++attempt) {
        if (condition())
            return true;
        QThread::msleep(kPollMs);
    }
    return false;
}

} // namespace

// The initializer reads m_ownFolder, so that member has to be declared before m_workingFolder.
RunningAdmin::RunningAdmin(const AdminStart &start)
    : m_workingFolder(start.workingFolder.isEmpty() ? m_ownFolder.path() : start.workingFolder)
{
    m_process.setWorkingDirectory(m_workingFolder);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // What the program keeps under the home directory lands in the working folder, not in the
    // user's own.
    environment.insert(QStringLiteral("HOME"), m_workingFolder);
    m_process.setProcessEnvironment(environment);
    m_data = QDir(QDir(m_workingFolder).filePath(start.storeSubfolder)).filePath(QStringLiteral("data"));
    // Null means no store file at all, while an empty but non-null one is written as an empty
    // file. The file closes with this block, before the program starts.
    if (!start.storeFile.isNull()) {
        QDir().mkpath(m_data);
        QFile file(storeFile());
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(start.storeFile);
    }
    const QString program = m_programFolder.filePath(QStringLiteral("pelu-admin"));
    QFile::copy(kAdmin, program);
    m_process.start(program, start.arguments);
}

RunningAdmin::~RunningAdmin()
{
    // Waiting after the kill has the process gone before the members, its folders among them, are
    // destroyed.
    m_process.kill();
    m_process.waitForFinished();
}

bool RunningAdmin::loaded()
{
    // The file exists before anything is written to it, so its size is checked too.
    return becomesTrue([this] { return QFile::exists(registerFile()) && QFileInfo(registerFile()).size() > 0; });
}

bool RunningAdmin::waitsForTheUser()
{
    // The main thread sleeps in the system's poll only in an event loop: at start nothing else polls.
    QFile wchan(QStringLiteral("/proc/%1/wchan").arg(processId()));
    // The file names the kernel function the process sleeps in and is opened anew on each try to
    // get the present one.
    return becomesTrue([&] {
        if (!wchan.open(QIODevice::ReadOnly))
            return false;
        const bool polling = wchan.readAll().contains("poll");
        wchan.close();
        return polling;
    });
}

void RunningAdmin::signal(int signalNumber)
{
    ::kill(pid_t(m_process.processId()), signalNumber);
}

bool RunningAdmin::endsWithStatus(int status)
{
    // The exit code means something only after a normal exit; a run ended by a signal gives false
    // whatever the status asked for.
    return m_process.waitForFinished(kWithinMs) && m_process.exitStatus() == QProcess::NormalExit &&
           m_process.exitCode() == status;
}

bool RunningAdmin::waitForEnd()
{
    return m_process.waitForFinished(kWithinMs);
}

} // namespace pelu::test
