#pragma once

#include "commandstreams.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace pelu {

class DeviceLink;

// A subcommand as the command line gave it.
struct SubcommandRequest
{
    QStringList command = {}; // its words and arguments
    bool json = false;
    bool yes = false;
    QString passwordFile = {};
    int waitSeconds = 0; // how long a change waits for the store's lock that another program holds
};

// Where the device commands find the device; asked only by a command that talks to it.
using DeviceLinkSource = std::function<DeviceLink &()>;

// Runs the subcommand on the store of storeFolder without a window: results on the streams' out,
// messages and errors on their err, the device's password (when no file names it) from their in.
// Files the request names are taken as given (a relative path in the current folder). Needs an application object (a
// GUI one for the report's PDF). The exit status: 0 done, 1 failed.
int runCommand(const SubcommandRequest &request, const CommandStreams &streams, const QString &storeFolder,
               const DeviceLinkSource &device);

} // namespace pelu
