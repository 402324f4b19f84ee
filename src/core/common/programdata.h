#pragma once

#include <QString>

namespace pelu {

// The path of one of the program's data files (the translation, the manual), given relative to its
// data folder: the installed folder ../share/pelu-admin beside the program's folder when the file
// is there, else the build's staged copy. Empty when neither holds it.
QString programDataPath(const QString &relativePath);

} // namespace pelu
