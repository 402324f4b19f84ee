#pragma once

#include <QStringList>
#include <optional>

namespace pelu {

// What the command line asks of a start. --help, --version and a wrong command line are answered
// before any window, display, instance guard or store is touched.
struct CommandLine
{
    // True when the program is to end at once with exitCode (help, version, a wrong command line).
    bool answered = false;
    int exitCode = 0;
    // --user-folder: work in ~/PELU-20USB instead of the current folder (the desktop entry's start).
    bool userFolder = false;
    // -C DIR, --directory DIR: work in DIR, as if started there.
    QString directory;
    // A subcommand and its arguments ("list", "show NAME", "device write NAME"...); empty: the window.
    QStringList command;
    bool json = false;    // --json: results as JSON instead of tab-separated lines
    bool yes = false;     // --yes: go ahead where the window would ask
    QString passwordFile; // --password-file FILE: the device password, instead of standard input
    int waitSeconds = 0;  // --wait SECONDS: how long a change waits for the store's lock
    // A configuration file (*.puc) to offer for import once the main window shows; empty for none.
    QString configurationFile;
    // Qt's own options (-platform NAME, -style NAME, -reverse, ...), given before the subcommand.
    QStringList qtOptions;
};

// Parses the arguments (the program's name first). Qt's own options are taken before the subcommand
// and before "--", which ends the options. Writes help and version to standard output (a failed write
// is status 1) and a wrong command line as one line and a hint to standard error (status 2).
// "pelu-admin help COMMAND" and "pelu-admin COMMAND --help" print the usage of that command.
CommandLine parseCommandLine(const QStringList &arguments);

// The program's arguments as texts. Nothing, with the reason on standard error, when one of them is
// not valid in the system's encoding: Qt could not give such a file name back to the system.
std::optional<QStringList> decodedArguments(int argc, char **argv);

// Makes the folder (or ~/PELU-20USB for the user's folder) the current folder, creating
// ~/PELU-20USB when missing; false (with the reason on standard error) when that fails.
bool enterFolder(const QString &folder);
bool enterUserFolder();

// Opens /dev/null in place of a standard stream the caller closed, so that no file the program opens
// takes its number (and a result meant for standard output goes into it). True when standard output
// was closed.
bool guardClosedStandardStreams();

// Whether the window can be shown: a display to connect to, or a Qt platform named that needs none.
// Otherwise one line on standard error says so.
bool windowCanShow(const QStringList &qtOptions);

} // namespace pelu
