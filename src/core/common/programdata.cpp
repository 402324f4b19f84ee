#include "programdata.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace pelu {

QString programDataPath(const QString &relativePath)
{
    // Installed, bin/ and share/ are siblings; in the build, a program sits a folder deeper
    // (src/app/, tests/<folder>/) below the build's share/.
    const QDir programFolder(QCoreApplication::applicationDirPath());
    for (const char *up : {"..", "../.."}) {
        const QString path = QDir::cleanPath(
            programFolder.filePath(QStringLiteral("%1/share/pelu-admin/%2").arg(QLatin1String(up), relativePath)));
        if (QFileInfo::exists(path))
            return path;
    }
    return {};
}

} // namespace pelu
