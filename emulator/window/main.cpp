// pelu-emulator: the emulated controller on an emulated USB bus, with its window; optionally starts
// a program (the administration tool) that reaches it through plain libusb, and ends with it.
#include "emulatorwindow.h"
#include "programtranslation.h"
#include "terminationsignals.h"
#include "toolprocess.h"
#include "usbtestbed.h"

#include <QApplication>
#include <QCommandLineParser>
#include <cstdio>
#include <sys/prctl.h>

using namespace pelu::emulator;

int main(int argc, char **argv)
{
    // umockdev's preload yields with sleeps of 0 while it waits for each answer; without slack they
    // cost nothing. The programs started from here inherit the setting.
    prctl(PR_SET_TIMERSLACK, 1UL);
    if (!UsbTestbed::runUnderPreload(argv))
        return 1;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("pelu-emulator"));
    // Without the file Qt's own texts stay English; the program works the same.
    static_cast<void>(pelu::installProgramTranslation());

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Emulirani uredjaj PELU-20USB na emuliranoj USB magistrali."));
    parser.addHelpOption();
    const QCommandLineOption stateOption(QStringLiteral("state"),
                                         QStringLiteral("Datoteka u kojoj uredjaj cuva svoju memoriju."),
                                         QStringLiteral("datoteka"));
    const QCommandLineOption bulkOption(QStringLiteral("bulk"),
                                        QStringLiteral("Krajnje tacke uredjaja su bulk (inace interrupt)."));
    parser.addOption(stateOption);
    parser.addOption(bulkOption);
    parser.addPositionalArgument(QStringLiteral("program"),
                                 QStringLiteral("Program koji se pokrece na magistrali, sa argumentima."),
                                 QStringLiteral("[program [argumenti...]]"));
    parser.process(app);

    UsbTestbed bus;
    ControllerIdentity identity;
    identity.endpoints = parser.isSet(bulkOption) ? EndpointType::Bulk : EndpointType::Interrupt;
    const int device = bus.attach(identity, parser.value(stateOption));
    const QString stateError = bus.withPort(device, [](DevicePort &port) { return port.stateFileError(); });
    if (!stateError.isEmpty())
        std::fprintf(stderr, "pelu-emulator: %s; uredjaj pocinje prazan.\n", qPrintable(stateError));

    EmulatorWindow window(bus, device);
    ToolProcess tool;
    // Asked to end, the emulator ends the program first, as closing its window does; so the bus's
    // folder goes and the device's memory is saved.
    pelu::TerminationSignals terminationSignals;
    QObject::connect(&terminationSignals, &pelu::TerminationSignals::received, &app, [&tool] {
        if (tool.running())
            tool.askToEnd();
        else
            QApplication::quit();
    });
    const QStringList command = parser.positionalArguments();
    if (command.isEmpty()) {
        std::printf("Programi vide magistralu kada se pokrenu ovako:\n  UMOCKDEV_DIR=%s LD_PRELOAD=%s program\n",
                    qgetenv("UMOCKDEV_DIR").constData(), kPreloadLibrary);
        std::fflush(stdout);
    } else {
        QString error;
        if (!tool.start(command.first(), command.mid(1), error)) {
            std::fprintf(stderr, "pelu-emulator: %s se ne moze pokrenuti: %s\n", qPrintable(command.first()),
                         qPrintable(error));
            return 1;
        }
        QObject::connect(&tool, &ToolProcess::finished, &app, &QApplication::quit);
        // Closing the window ends the program first; the emulator ends with it.
        window.setCloseGuard([&tool] {
            if (!tool.running())
                return true;
            tool.askToEnd();
            return false;
        });
    }
    window.show();
    return QApplication::exec();
}
