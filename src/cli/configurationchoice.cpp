/*
 * Moves the store to a named configuration and filters its keys table to match.
 */
#include "configurationchoice.h"

#include "commanderror.h"
#include "configstore.h"
#include "configurationlookup.h"

namespace pelu {

void SelectConfiguration(ConfigStore &store, const QString &name)
{
    if (!MoveToConfiguration(store, name))
        throw CommandError(QStringLiteral("Nema konfiguracije sa imenom '%1'").arg(name));
    Table &keys = store.cdsConfigKeys();
    keys.setFilter(ConfigStore::configurationFilter(name));
    keys.setFiltered(true);
    // After the filter, so that the current row is one it lets through.
    keys.first();
}

} // namespace pelu
