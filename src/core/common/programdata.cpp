/*
 * Finds a data file by trying the installed folder, then the staged one, and returning the first
 * path that exists.
 */
#include "programdata.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace pelu {

QString programDataPath(const QString &relativePath)
{
    const QStringList folders = {
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../share/pelu-admin")),
        QStringLiteral(PELU_STAGED_DATA_DIR),
    };
    for (const QString &folder : folders) {
        // Folds the ".." away: /opt/bin/../share/pelu-admin/x becomes /opt/share/pelu-admin/x.
        const QString path = QDir::cleanPath(QDir(folder).filePath(relativePath));
        if (QFileInfo::exists(path))
            return path;
    }
    return {};
}

} // namespace pelu
