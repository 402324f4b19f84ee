// The tool's entry: admit one instance per program file, create the main window (which loads the
// store) and run until it closes (which saves the store).
#include "commanderror.h"
#include "devicelink.h"
#include "driverselection.h"
#include "instanceguard.h"
#include "mainform.h"
#include "qtdialogs.h"

#include <QApplication>
#include <memory>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The name every message box shows as its title. (A display name would be appended to every
    // window caption.)
    QApplication::setApplicationName(QStringLiteral("PELU-20USB"));
    pelu::QtDialogs qtDialogs;
    pelu::installDialogs(&qtDialogs);

    pelu::InstanceGuard guard(QCoreApplication::applicationFilePath());
    bool refused = false;
    if (!pelu::runGuarded([&] { refused = guard.CheckPreviousInstance(1); }))
        return 1;
    if (refused) {
        pelu::dialogs().beep();
        guard.ReleaseInstance();
        return 0;
    }

    // PELU_DEVICE=emulator[:STATEFILE] attaches the emulated device; otherwise real devices are used.
    const std::unique_ptr<pelu::UsbDriver> driver = pelu::createUsbDriver(qEnvironmentVariable("PELU_DEVICE"));
    pelu::DeviceLink link(*driver);

    pelu::TmainForm mainForm(link);
    QObject::connect(&guard, &pelu::InstanceGuard::raiseRequested, &mainForm, &pelu::TmainForm::bringToFront);
    mainForm.show();
    const int exitCode = QApplication::exec();
    guard.ReleaseInstance();
    return exitCode;
}
