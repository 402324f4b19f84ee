#pragma once

#include <QStringList>

namespace pelu {

// What the command line asks of a start. --help and --version are answered before any window,
// display, instance guard or store is touched.
struct CommandLine
{
    // True when the program is to end at once with exitCode (help, version, a wrong option).
    bool answered = false;
    int exitCode = 0;
    // --user-folder: work in ~/PELU-20USB instead of the current folder (the desktop entry's start).
    bool userFolder = false;
};

// Parses the arguments (the program's name first); writes help and version to standard output and
// a wrong option with the usage to standard error.
CommandLine parseCommandLine(const QStringList &arguments);

// Makes ~/PELU-20USB when missing and makes it the current folder; false (with the reason on
// standard error) when that fails.
[[nodiscard]] bool enterUserFolder();

} // namespace pelu
