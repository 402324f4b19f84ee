#include "exchangefolder.h"

#include "commanderror.h"
#include "configstore.h"

#include <QDir>
#include <QFileInfo>

namespace pelu {

QString CreateExchangeFolder(const ConfigStore &store)
{
    const QString folder = store.exchangeFolder();
    if (!QFileInfo(folder).isDir() && !QDir().mkdir(folder))
        throw CommandError(QStringLiteral("Neuspelo pravljenje direktorijuma: ") + QDir::toNativeSeparators(folder));
    return folder;
}

} // namespace pelu
