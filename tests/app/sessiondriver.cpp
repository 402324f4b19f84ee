// Not a test: the tool's main window run by a scripted session, for the test that kills it.
//   pelu-session-driver --seed S --import FILE --steps N   makes steps 1..N (one change each), then
//                                                          waits to be killed
//   pelu-session-driver --import FILE --answer yes|no      starts (answering the question about
//                                                          unsaved changes), closes and ends
// Prints "started" once the window is made, "accepted K COMMITTED SYNCED" after each step (the
// journal's entries), "question ..." and "message ..." for every box.
#include "devicelink.h"
#include "devicemessageboxes.h"
#include "driverselection.h"
#include "mainform.h"
#include "recoveryjournal.h"
#include "scriptedsession.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <memory>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("PELU-20USB"));
    QCommandLineParser parser;
    const QCommandLineOption seed(QStringLiteral("seed"), {}, QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption steps(QStringLiteral("steps"), {}, QStringLiteral("n"));
    const QCommandLineOption importFile(QStringLiteral("import"), {}, QStringLiteral("file"));
    const QCommandLineOption answer(QStringLiteral("answer"), {}, QStringLiteral("yes|no"), QStringLiteral("no"));
    parser.addOptions({seed, steps, importFile, answer});
    parser.process(app);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    // The session's own questions (the import's) are answered Yes; the answer given is for the
    // question about unsaved changes at start.
    pelu::test::SessionDialogs dialogs(!parser.isSet(answer) || parser.value(answer) == QStringLiteral("yes"),
                                       parser.value(importFile), true);
    pelu::installDialogs(&dialogs);
    const std::unique_ptr<pelu::UsbDriver> driver = pelu::createUsbDriver(qEnvironmentVariable("PELU_DEVICE"));
    pelu::DeviceLink link(*driver);
    link.setMessages(pelu::DeviceMessagesInBoxes());
    pelu::TmainForm form(link);
    std::printf("started\n");
    if (!parser.isSet(steps)) {
        form.show();
        return form.close() ? 0 : 1;
    }

    pelu::test::ScriptedSession session(form, parser.value(seed).toUInt(), parser.value(importFile));
    pelu::RecoveryJournal &journal = form.recoveryJournal();
    const int last = parser.value(steps).toInt();
    int number = 0;
    int synced = -1;
    // One step per turn of the loop, as a user's commands come; the loop commits each step's entry.
    // After the last step the journal's progress is still told.
    QTimer stepper;
    QObject::connect(&stepper, &QTimer::timeout, [&] {
        if (number < last) {
            session.step(++number);
            journal.commitEntry();
        } else if (journal.syncedEntries() == synced) {
            return;
        }
        synced = journal.syncedEntries();
        std::printf("accepted %d %d %d\n", number, journal.committedEntries(), synced);
    });
    stepper.start(1);
    return QApplication::exec();
}
