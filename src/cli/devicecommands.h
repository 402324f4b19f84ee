#pragma once

#include "commandcontext.h"

namespace pelu {

class CliResult;
class DeviceLink;

// The subcommands on the attached device: "device info", "device read FILE", and the safe write's
// "device write NAME", "device restore FILE" and "device diff NAME" (safewritecommands.h). Access by the device's
// password comes from --password-file or the input stream, never from the command line. False when the
// request names none of them. Throws CommandError when the command fails.
bool runDeviceCommand(const CommandContext &context, DeviceLink &link, CliResult &result);

} // namespace pelu
