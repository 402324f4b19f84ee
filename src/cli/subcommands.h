#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace pelu {

class UsbDriver;

// A subcommand as the command line gave it.
struct SubcommandRequest
{
    QStringList command; // its words and arguments
    bool json = false;
    bool yes = false;
    QString passwordFile;
};

// Runs the subcommand in the current folder without a window: results on standard output, errors on
// standard error. Makes the application object it needs (the report's PDF draws offscreen, so no
// display is needed). The exit status: 0 done, 1 failed.
// makeDriver gives the USB driver of the device commands.
int runSubcommand(int &argc, char **argv, const SubcommandRequest &request,
                  const std::function<std::unique_ptr<UsbDriver>()> &makeDriver);

} // namespace pelu
