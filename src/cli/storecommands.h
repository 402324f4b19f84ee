#pragma once

#include "commandcontext.h"

namespace pelu {

class CliResult;

// The subcommands on the store: list, show, find-key, export, import, export-csv, import-csv, report.
// A command that changes the store loads it for writing (the store's lock, refused while the window
// or another program holds it), refuses a store whose last run left unsaved changes, and saves it
// at once. False when the request names none of them. Throws CommandError when the command fails.
bool runStoreCommand(const CommandContext &context, CliResult &result);

} // namespace pelu
