/*
 * Runs one subcommand from application object to exit status. It installs the printing dialogs,
 * passes the request to the device or store commands, and prints the collected result only after
 * they return, so a command that throws prints none of its records.
 */
#include "subcommands.h"

#include "cliresult.h"
#include "commanderror.h"
#include "devicecommands.h"
#include "devicelink.h"
#include "printingdialogs.h"
#include "storecommands.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <memory>

namespace pelu {

int runSubcommand(int &argc, char **argv, const SubcommandRequest &request,
                  const std::function<std::unique_ptr<UsbDriver>()> &makeDriver)
{
    // Drawing the report's PDF needs the fonts of a GUI application, and never a display.
    std::unique_ptr<QCoreApplication> application;
    if (request.command.front() == QLatin1String("report")) {
        // Has to be set before the QGuiApplication is made, since its constructor chooses the
        // platform.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        application = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        application = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication::setApplicationName(QStringLiteral("PELU-20USB"));
    // Questions are answered yes here; the device write and the CSV import test request.yes
    // themselves.
    PrintingDialogs printing(true);
    Dialogs *previous = installDialogs(&printing);
    CliResult result(request.json);
    int status = 0;
    try {
        if (request.command.front() == QLatin1String("device")) {
            // Declared before the link that uses it, so it is destroyed after it.
            const std::unique_ptr<UsbDriver> driver = makeDriver();
            DeviceLink link(*driver);
            if (!runDeviceCommand(request, link, result))
                throw CommandError(QStringLiteral("nepoznata komanda '%1'").arg(request.command.join(u' ')));
        } else if (!runStoreCommand(request, printing, result))
            throw CommandError(QStringLiteral("nepoznata komanda '%1'").arg(request.command.join(u' ')));
        result.print();
    } catch (const CommandError &error) {
        printing.error(error.message());
        status = 1;
    }
    // The installed dialogs are a local object, so the previous ones must be put back before
    // returning, after failures too.
    installDialogs(previous);
    return status;
}

} // namespace pelu
