#pragma once

#include <QStringList>
#include <optional>

namespace pelu {

// The configuration file (*.puc, letter case ignored) named by the command line's one positional
// argument, as the desktop passes a file opened with the program; the start offers its import.
// Made absolute against the current folder, which --user-folder changes later. Nothing for no
// argument, for more than one, or for another kind of file.
std::optional<QString> configurationFileArgument(const QStringList &positionalArguments);

} // namespace pelu
