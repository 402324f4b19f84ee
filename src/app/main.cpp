// The tool's entry: admit one instance per program file, create the main window (which loads the
// store) and run until it closes (which saves the store).
#include "commanderror.h"
#include "commandline.h"
#include "devicelink.h"
#include "devicemessageboxes.h"
#include "devicesteprunner.h"
#include "dialogs.h"
#include "driverselection.h"
#include "instanceguard.h"
#include "longworkindicator.h"
#include "mainformholder.h"
#include "programtranslation.h"
#include "qtdialogs.h"
#include "subcommandprocess.h"
#include "terminationsignals.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QSessionManager>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace {

// What takes more than a second before the main window can show: loading store files this large,
// or replaying a journal of unsaved changes this large.
constexpr qint64 kLongLoadBytes = 256 * 1024 * 1024;
constexpr qint64 kLongReplayBytes = 4 * 1024 * 1024;

bool startLooksLong()
{
    const auto size = [](const char *file) { return QFileInfo(QString::fromLatin1(file)).size(); };
    return size("data/Database.xml") + size("data/KeysDatabase.xml") >= kLongLoadBytes ||
           size("data/.unsaved-changes") >= kLongReplayBytes;
}

} // namespace

int main(int argc, char **argv)
{
    const bool outputClosed = pelu::guardClosedStandardStreams();
    const std::optional<QStringList> arguments = pelu::decodedArguments(argc, argv);
    if (!arguments)
        return 2;
    const pelu::CommandLine commandLine = pelu::parseCommandLine(*arguments);
    // What a command or the help prints would reach nobody: a failure, before anything is done.
    if (outputClosed && (!commandLine.command.isEmpty() || (commandLine.answered && commandLine.exitCode == 0))) {
        std::fputs("pelu-admin: standardni izlaz je zatvoren, rezultat ne bi stigao nikud\n", stderr);
        return 1;
    }
    if (commandLine.answered)
        return commandLine.exitCode;
    if (commandLine.userFolder && !pelu::enterUserFolder())
        return 1;
    if (!commandLine.directory.isEmpty() && !pelu::enterFolder(commandLine.directory))
        return 1;

    // The application object reads the program's name and Qt's own options, never a subcommand's
    // arguments (a file named "-style" stays a file).
    std::vector<QByteArray> qtArguments{argv[0]};
    for (const QString &option : commandLine.qtOptions)
        qtArguments.push_back(option.toLocal8Bit());
    std::vector<char *> qtArgv;
    for (QByteArray &argument : qtArguments)
        qtArgv.push_back(argument.data());
    qtArgv.push_back(nullptr);
    int qtArgc = int(qtArguments.size());

    if (!commandLine.command.isEmpty())
        return pelu::runSubcommand(qtArgc, qtArgv.data(),
                                   {.command = commandLine.command,
                                    .json = commandLine.json,
                                    .yes = commandLine.yes,
                                    .passwordFile = commandLine.passwordFile,
                                    .waitSeconds = commandLine.waitSeconds},
                                   [] { return pelu::createUsbDriver(qEnvironmentVariable("PELU_DEVICE")); });

    if (!pelu::windowCanShow(commandLine.qtOptions))
        return 1;
    QApplication app(qtArgc, qtArgv.data());
    // The name every message box shows as its title. (A display name would be appended to every
    // window caption.)
    QApplication::setApplicationName(QStringLiteral("PELU-20USB"));
    // Every window's icon in the title bar and the task bar, drawn for the screen's scale.
    Q_INIT_RESOURCE(icons);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/pelu-admin.svg")));
    // Without the file Qt's own texts stay English; the program works the same.
    static_cast<void>(pelu::installProgramTranslation());
    pelu::QtDialogs qtDialogs;
    pelu::installDialogs(&qtDialogs);
    pelu::LongWorkIndicator longWorkIndicator;
    pelu::installLongWorkObserver(&longWorkIndicator);

    // First of all, so that a request to end is acted on in every state, the boxes of the start
    // included: it leaves every event loop, so an open box ends as if cancelled, and the store is
    // saved below once every command has let go of it.
    pelu::TerminationSignals terminationSignals;
    QObject::connect(&terminationSignals, &pelu::TerminationSignals::received, &app, [] { QApplication::exit(0); });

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
    link.setMessages(pelu::DeviceMessagesInBoxes());

    // A window shown in the middle of work is never painted, since the work leaves the events be:
    // the start's progress window is on the screen before the store's load begins.
    if (startLooksLong())
        longWorkIndicator.showStartWindow();
    pelu::MainFormHolder mainWindow(link);
    longWorkIndicator.closeStartWindow();
    QObject::connect(&guard, &pelu::InstanceGuard::raiseRequested, &mainWindow,
                     [&] { mainWindow.form().bringToFront(); });
    // The end of the desktop session saves the store as closing the main window does, then ends the
    // run; when the save fails the data stays in memory and the session's end is cancelled where the
    // session manager allows it.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &mainWindow, [&](QSessionManager &manager) {
        if (const QString failure = mainWindow.form().endSession(); !failure.isEmpty()) {
            pelu::dialogs().showCommandError(failure);
            manager.cancel();
            return;
        }
        QApplication::exit(0);
    });
    // Asked to end during the start, before the window showed, the program has nothing to save (and
    // the changes a journal offered stay in it for the next start).
    if (pelu::TerminationSignals::endRequested())
        return 0;
    // Another program holds the store: its message was shown, and a window that can do nothing
    // would only wait to be closed.
    if (mainWindow.form().store().heldElsewhere()) {
        guard.ReleaseInstance();
        return 1;
    }
    mainWindow.form().show();
    // A configuration file opened with the program (from a file manager) is offered for import.
    if (!commandLine.configurationFile.isEmpty())
        QTimer::singleShot(0, &mainWindow,
                           [&] { mainWindow.form().importConfigurationFile(commandLine.configurationFile); });
    int exitCode = QApplication::exec();
    // A transfer past its point of no return is written to its end before the store is saved.
    pelu::FinishDeviceWork();
    // Asked to end, the program ends also when the save fails: nobody may be there to answer a box,
    // and a shutdown would kill it a moment later; the journal keeps the changes for the next start.
    if (pelu::TerminationSignals::endRequested()) {
        if (const QString failure = mainWindow.form().endSession(); !failure.isEmpty()) {
            std::fprintf(stderr, "pelu-admin: %s\n", qPrintable(QString(failure).replace(u'\r', u' ')));
            exitCode = 1;
        }
    }
    guard.ReleaseInstance();
    return exitCode;
}
