/*
 * Carries out one parsed subcommand and turns its outcome into an exit status. The first word
 * picks the device commands or, failing that, the store commands and then the door commands, which
 * fill a shared result. That result is printed only after the command succeeds; a CommandError
 * becomes a message on err and status 1.
 */
#include "subcommands.h"

#include "cliresult.h"
#include "commanderror.h"
#include "devicecommands.h"
#include "devicelink.h"
#include "doorcommands.h"
#include "storecommands.h"

namespace pelu {

namespace {

// While a command runs, the device's messages are printed where the window would show them in boxes.
class PrintedDeviceMessages
{
public:
    PrintedDeviceMessages(DeviceLink &link, const CommandStreams &streams, bool json)
        : m_link(link), m_previous(link.messages())
    {
        // Information goes with the results, unless they are one JSON document that it would break.
        QIODevice &information = json ? streams.err : streams.out;
        link.setMessages([&streams, &information](const DeviceMessage &message) {
            switch (message.kind) {
            case DeviceMessage::Kind::Beep:
                break;
            case DeviceMessage::Kind::Information:
                writeLines(information, message.text);
                break;
            case DeviceMessage::Kind::Error:
                writeMessage(streams.err, withClosingFullStop(message.text));
                break;
            default:
                writeMessage(streams.err, message.text);
            }
        });
    }
    // The link can outlive this run, so it must not keep a handler that refers to the run's
    // streams.
    ~PrintedDeviceMessages() { m_link.setMessages(m_previous); }
    PrintedDeviceMessages(const PrintedDeviceMessages &) = delete;
    PrintedDeviceMessages &operator=(const PrintedDeviceMessages &) = delete;

private:
    DeviceLink &m_link;
    DeviceMessages m_previous;
};

bool runDevice(const CommandContext &context, DeviceLink &link, CliResult &result)
{
    // Has to be a named local: it lives until the command returns or throws, and a temporary would
    // put the old handler back before the command starts.
    const PrintedDeviceMessages printed(link, context.streams, context.request.json);
    return runDeviceCommand(context, link, result);
}

} // namespace

int runCommand(const SubcommandRequest &request, const CommandStreams &streams, const QString &storeFolder,
               const DeviceLinkSource &device)
{
    CliResult result(request.json);
    int status = 0;
    try {
        const CommandContext context{request, streams, storeFolder};
        // The words must not be empty, as front() needs one. device() is called only on the first
        // branch, so "list" never makes a link.
        const bool known = request.command.front() == QLatin1String("device")
                               ? runDevice(context, device(), result)
                               : runStoreCommand(context, result) || runDoorCommand(context, result);
        if (!known)
            throw CommandError(QStringLiteral("nepoznata komanda '%1'").arg(request.command.join(u' ')));
        result.print(streams.out);
    } catch (const CommandError &error) {
        writeMessage(streams.err, withClosingFullStop(error.message()));
        status = 1;
    }
    return status;
}

} // namespace pelu
