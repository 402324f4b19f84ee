#pragma once

#include "commandcontext.h"

namespace pelu {

class CliResult;

// The subcommands on the device register: "devices" (every device the tool has connected to, with
// its last write and its status now) and "pending" (the doors still to visit, with what differs),
// "history KEY" (the key's whole trail, oldest first), and "walk-list FILE.pdf" (the same as a list to tick off at the
// doors). They read the store and the devices' folder and change neither. False when the request names none of them.
// Throws CommandError when the command fails.
bool runDoorCommand(const CommandContext &context, CliResult &result);

} // namespace pelu
