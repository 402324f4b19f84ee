#include "configfile.h"

#include "commanderror.h"
#include "datapacket.h"

#include <QDir>
#include <QFileInfo>

namespace pelu {

QString ConfigurationFileLoadError(const QString &filePath)
{
    return QStringLiteral("Greska pri ucitavanju: ") + QDir::toNativeSeparators(filePath) +
           QStringLiteral("\rNemoguce je ucitati konfiguraciju!");
}

void LoadConfigurationFile(Table &table, const QString &filePath)
{
    if (!QFileInfo(filePath).isFile())
        throw CommandError(ConfigurationFileLoadError(filePath));
    // The reader takes only packets of the store row's fields, each value fitting its field, and
    // gives the table the rows all at once or not at all.
    try {
        loadPacketFile(table, filePath);
    } catch (const CommandError &) {
        table.close();
        throw CommandError(ConfigurationFileLoadError(filePath));
    }
}

} // namespace pelu
