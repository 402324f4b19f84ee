#pragma once

#include "subcommands.h"

#include <functional>
#include <memory>

namespace pelu {

class UsbDriver;

// Runs the subcommand as the whole process: makes the application object it needs (the report's PDF
// draws offscreen, so no display is needed) and runs it on the current folder's store with the
// process's standard streams. makeDriver gives the USB driver of the device commands. Returns the
// exit status.
int runSubcommand(int &argc, char **argv, const SubcommandRequest &request,
                  const std::function<std::unique_ptr<UsbDriver>()> &makeDriver);

} // namespace pelu
