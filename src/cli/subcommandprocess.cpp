#include "subcommandprocess.h"

#include "devicelink.h"
#include "usbdriver.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <cstdio>
#include <unistd.h>

namespace pelu {

int runSubcommand(int &argc, char **argv, const SubcommandRequest &request,
                  const std::function<std::unique_ptr<UsbDriver>()> &makeDriver)
{
    // Drawing a PDF (the report, the walk list) needs the fonts of a GUI application, and never a display.
    std::unique_ptr<QCoreApplication> application;
    const QString &command = request.command.front();
    if (command == QLatin1String("report") || command == QLatin1String("walk-list")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        application = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        application = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication::setApplicationName(QStringLiteral("PELU-20USB"));

    // On the descriptors themselves, so that a write that fails (a full disk, a closed stream, a pipe
    // whose reader is gone) says so at once instead of in a buffer flushed at the exit.
    QFile out, err, in;
    if (!out.open(STDOUT_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered) ||
        !err.open(STDERR_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered) ||
        !in.open(STDIN_FILENO, QIODevice::ReadOnly))
        return 1;
    std::unique_ptr<UsbDriver> driver;
    std::unique_ptr<DeviceLink> link;
    return runCommand(request, {out, err, in}, QDir::currentPath(), [&]() -> DeviceLink & {
        if (!link) {
            driver = makeDriver();
            link = std::make_unique<DeviceLink>(*driver);
        }
        return *link;
    });
}

} // namespace pelu
