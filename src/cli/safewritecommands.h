#pragma once

#include "commandcontext.h"

namespace pelu {

class CliResult;
class DeviceLink;

// The safe write's commands. "device write NAME" and "device restore FILE" (a snapshot's .puc, written
// back through its exact image when there is one, or any exported configuration) save the device's
// snapshot, print the preview and write only with --yes, then read the device back; an end that left
// the device without what was sent prints the snapshot and the command that restores it. "device diff
// NAME" reads the device and prints the preview a write would show, writing nothing. Every attempt
// leaves a line in the write history, one refused at the password too. Throws CommandError when the
// command fails.
void RunDeviceWrite(const CommandContext &context, DeviceLink &link, CliResult &result);
void RunDeviceRestore(const CommandContext &context, DeviceLink &link, CliResult &result);
void RunDeviceDiff(const CommandContext &context, DeviceLink &link, CliResult &result);

} // namespace pelu
