/*
 * Makes the store's exchange folder and hands out its path.
 */
#include "exchangefolder.h"

#include "commanderror.h"
#include "configstore.h"
#include "fileownership.h"

#include <QDir>

namespace pelu {

QString CreateExchangeFolder(const ConfigStore &store)
{
    const QString folder = store.exchangeFolder();
    // A non-empty result from makeFolder means failure; the message shows the path with native
    // separators.
    if (!makeFolder(folder).isEmpty())
        throw CommandError(QStringLiteral("Neuspelo pravljenje direktorijuma: ") + QDir::toNativeSeparators(folder));
    return folder;
}

} // namespace pelu
