// The tool's entry: admit one instance per program file, create the main window (which loads the
// store) and run until it closes (which saves the store).
#include "commanderror.h"
#include "commandline.h"
#include "devicelink.h"
#include "driverselection.h"
#include "instanceguard.h"
#include "mainform.h"
#include "programtranslation.h"
#include "qtdialogs.h"
#include "terminationsignals.h"

#include <QApplication>
#include <QSessionManager>
#include <memory>

int main(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const pelu::CommandLine commandLine = pelu::parseCommandLine(arguments);
    if (commandLine.answered)
        return commandLine.exitCode;
    if (commandLine.userFolder && !pelu::enterUserFolder())
        return 1;

    QApplication app(argc, argv);
    // The name every message box shows as its title. (A display name would be appended to every
    // window caption.)
    QApplication::setApplicationName(QStringLiteral("PELU-20USB"));
    pelu::installProgramTranslation();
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

    // Caught from before the store loads, so that a request to end during the load is answered once
    // the window runs.
    pelu::TerminationSignals terminationSignals;
    pelu::TmainForm mainForm(link);
    QObject::connect(&guard, &pelu::InstanceGuard::raiseRequested, &mainForm, &pelu::TmainForm::bringToFront);
    // The end of the desktop session and a request to end the program save the store as closing the
    // main window does, then end the run; when the save fails the data stays in memory and the
    // session's end is cancelled where the session manager allows it.
    const auto endSession = [&mainForm] {
        if (!mainForm.endSession())
            return false;
        QApplication::exit(0);
        return true;
    };
    QObject::connect(&terminationSignals, &pelu::TerminationSignals::received, &mainForm, endSession);
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &mainForm, [&](QSessionManager &manager) {
        if (!endSession())
            manager.cancel();
    });
    mainForm.show();
    const int exitCode = QApplication::exec();
    guard.ReleaseInstance();
    return exitCode;
}
