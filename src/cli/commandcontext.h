#pragma once

#include "subcommands.h"

namespace pelu {

// What one command runs with: its request, its streams and the folder of the store it works on. Files
// the command names are taken as any program takes them, a relative path in the current folder.
struct CommandContext
{
    const SubcommandRequest &request;
    const CommandStreams &streams;
    const QString &storeFolder;
};

} // namespace pelu
