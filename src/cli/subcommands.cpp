#include "subcommands.h"

#include "cliresult.h"
#include "commanderror.h"
#include "devicecommands.h"
#include "doorcommands.h"
#include "printingdialogs.h"
#include "storecommands.h"

namespace pelu {

int runCommand(const SubcommandRequest &request, const CommandStreams &streams, const QString &storeFolder,
               const DeviceLinkSource &device)
{
    // Information goes with the results, unless they are one JSON document that it would break.
    PrintingDialogs printing(true, streams.err, request.json ? streams.err : streams.out);
    Dialogs *previous = installDialogs(&printing);
    CliResult result(request.json);
    int status = 0;
    try {
        const CommandContext context{request, streams, storeFolder};
        const bool known = request.command.front() == QLatin1String("device")
                               ? runDeviceCommand(context, device(), result)
                               : runStoreCommand(context, result) || runDoorCommand(context, result);
        if (!known)
            throw CommandError(QStringLiteral("nepoznata komanda '%1'").arg(request.command.join(u' ')));
        result.print(streams.out);
    } catch (const CommandError &error) {
        printing.error(error.message());
        status = 1;
    }
    installDialogs(previous);
    return status;
}

} // namespace pelu
