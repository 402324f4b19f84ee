/*
 * Runs a command inside the test's process, with buffers in memory for its three streams, on the
 * store that SetUp() wrote.
 */
#include "clirun.h"

#include <QBuffer>
#include <QDir>
#include <QFile>

namespace pelu::test {

void CommandTest::SetUp()
{
    WriteSampleStore(m_folder.path());
}

QByteArray CommandTest::storeBytes() const
{
    QFile file(path("data/Database.xml"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

Answer CommandTest::run(const SubcommandRequest &request, const QByteArray &input)
{
    QBuffer out, err, in;
    in.setData(input);
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    in.open(QIODevice::ReadOnly);
    Answer answer;
    // The device is reached through a callback, so a test may replace m_device between two runs
    // and the next command gets the new one.
    answer.exitCode =
        runCommand(request, {out, err, in}, m_folder.path(), [this]() -> DeviceLink & { return m_device->link(); });
    answer.out = QString::fromUtf8(out.data());
    answer.err = QString::fromUtf8(err.data());
    return answer;
}

} // namespace pelu::test
