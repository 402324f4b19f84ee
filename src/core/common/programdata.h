#pragma once

#include <QString>

namespace pelu {

// The path of one of the program's data files (the translation, the manual), given relative to its
// data folder, found from the program's own folder: ../share/pelu-admin as installed, else the build's
// staged copy ../../share/pelu-admin. No path of the build is compiled in. Empty when neither holds it.
QString programDataPath(const QString &relativePath);

} // namespace pelu
