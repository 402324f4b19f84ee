#include "toolprocess.h"

#include <QProcessEnvironment>
#include <QTimer>
#include <csignal>
#include <sys/prctl.h>

namespace pelu::emulator {

namespace {

// How long a program asked to end may take (it saves its data first).
constexpr int kEndTimeoutMs = 10000;

} // namespace

ToolProcess::ToolProcess(QObject *parent) : QObject(parent)
{
    m_process.setProcessChannelMode(QProcess::ForwardedChannels);
    // Should the emulator itself be ended, the program is asked to end as well.
    m_process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    connect(&m_process, &QProcess::finished, this, [this](int exitCode) { Q_EMIT finished(exitCode); });
}

ToolProcess::~ToolProcess()
{
    if (!running())
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(kEndTimeoutMs))
        m_process.kill();
    m_process.waitForFinished();
}

bool ToolProcess::start(const QString &program, const QStringList &arguments, QString &error)
{
    // The preload and the bus's folder come with our own environment.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("PELU_DEVICE"));
    m_process.setProcessEnvironment(environment);
    m_process.start(program, arguments);
    if (m_process.waitForStarted())
        return true;
    error = m_process.errorString();
    return false;
}

void ToolProcess::askToEnd()
{
    m_process.terminate();
    QTimer::singleShot(kEndTimeoutMs, &m_process, [this] {
        if (running())
            m_process.kill();
    });
}

} // namespace pelu::emulator
