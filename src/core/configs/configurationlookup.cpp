/*
 * Searches the settings rows from the top for a name matched exactly, letter case included, and
 * moves the table's current row to the first hit.
 */
#include "configurationlookup.h"

#include "configstore.h"

namespace pelu {

bool MoveToConfiguration(ConfigStore &store, const QString &name)
{
    Table &settings = store.cdsConfigSettings();
    const int nameField = settings.fieldIndex(u"DeviceConfigID");
    for (int row = 0; row < settings.recordCount(); ++row) {
        if (settings.valueAt(row, nameField).toString() == name) {
            settings.moveTo(row);
            return true;
        }
    }
    return false;
}

} // namespace pelu
