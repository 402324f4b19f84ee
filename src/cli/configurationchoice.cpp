/*
 * Finds a configuration by its exact name, makes its row current and filters the key table to its
 * keys. An unknown name throws before the current row or the filter is touched; of equal names the
 * first row wins.
 */
#include "configurationchoice.h"

#include "commanderror.h"
#include "configstore.h"

namespace pelu {

void SelectConfiguration(ConfigStore &store, const QString &name)
{
    Table &settings = store.cdsConfigSettings();
    const int nameField = settings.fieldIndex(u"DeviceConfigID");
    int found = -1;
    for (int row = 0; row < settings.recordCount() && found < 0; ++row) {
        if (settings.valueAt(row, nameField).toString() == name)
            found = row;
    }
    if (found < 0)
        throw CommandError(QStringLiteral("Nema konfiguracije sa imenom '%1'").arg(name));
    settings.moveTo(found);
    Table &keys = store.cdsConfigKeys();
    keys.setFilter(ConfigStore::configurationFilter(name));
    keys.setFiltered(true);
    keys.first();
}

} // namespace pelu
