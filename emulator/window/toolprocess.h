#pragma once

#include <QObject>
#include <QProcess>
#include <QStringList>

namespace pelu::emulator {

// A program started on the emulated USB bus: with our environment, which has umockdev's preload and
// the bus's folder, and without PELU_DEVICE, so that it reaches the emulated controller through
// plain libusb. Its output goes where ours goes.
class ToolProcess : public QObject
{
    Q_OBJECT

public:
    explicit ToolProcess(QObject *parent = nullptr);
    ~ToolProcess() override;

    // False, with the reason, when the program could not be started.
    [[nodiscard]] bool start(const QString &program, const QStringList &arguments, QString &error);
    bool running() const { return m_process.state() != QProcess::NotRunning; }
    // Asks the program to end as a desktop session's end does; it is killed when it takes too long.
    void askToEnd();

Q_SIGNALS:
    void finished(int exitCode);

private:
    QProcess m_process;
};

} // namespace pelu::emulator
