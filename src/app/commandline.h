#pragma once

#include <QStringList>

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
    // A subcommand and its arguments ("list", "show NAME", "device write NAME"...); empty: the window.
    QStringList command;
    bool json = false;    // --json: results as JSON instead of tab-separated lines
    bool yes = false;     // --yes: go ahead where the window would ask
    QString passwordFile; // --password-file FILE: the device password, instead of standard input
    // A configuration file (*.puc) to offer for import once the main window shows; empty for none.
    QString configurationFile;
};

// Parses the arguments (the program's name first) beside Qt's own options, which are left to Qt;
// writes help and version to standard output and a wrong command line with the usage to standard
// error (exit status 2).
CommandLine parseCommandLine(const QStringList &arguments);

// The arguments without Qt's standard options (-platform NAME, -style NAME, -reverse, ...), in
// either the "-option value" or the "-option=value" form, with one dash or two.
QStringList withoutQtOptions(const QStringList &arguments);

// Makes ~/PELU-20USB when missing and makes it the current folder; false (with the reason on
// standard error) when that fails.
bool enterUserFolder();

} // namespace pelu
