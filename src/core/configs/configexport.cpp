/*
 * Exports the current configuration by staging its settings row and keys in the scratch table and
 * saving that table to a file the user picks. Staging comes first, then the exchange folder, the
 * dialog and the write. A CommandError from the folder or the write goes up to the caller.
 */
#include "configexport.h"

#include "configstore.h"
#include "datapacket.h"
#include "dialogs.h"
#include "exchangefolder.h"
#include "portablefilename.h"
#include "tableguards.h"

namespace pelu {

QString DefaultExportFileName(const QString &configurationName, const QDate &date)
{
    // The name "A/B" on 31 January 2024 gives "Konfiguracija_A_B_31-01-2024.puc".
    return QStringLiteral("Konfiguracija_") + portableFileName(configurationName) + QLatin1Char('_') +
           date.toString(QStringLiteral("dd-MM-yyyy")) + QLatin1Char('.') + kConfigFileSuffix;
}

void ExportCurrentConfiguration(ConfigStore &store, const QDate &today)
{
    if (store.cdsConfigSettings().isEmpty()) {
        dialogs().beep();
        return;
    }
    Table &staged = store.cdsConfigs();
    staged.close();
    staged.createDataSet();
    TableClosing stagedClosing(staged);
    // Kept in a variable because its name is needed again for the proposed file name.
    const ConfigurationRecord configuration = store.settingsRows().current();
    store.stagedSettingsRows().append(configuration);
    Table &keys = store.cdsConfigKeys();
    // A configuration without keys is exported as its settings row alone.
    if (!keys.isEmpty()) {
        ControlsSuspension quiet(keys);
        store.stagedKeyRows().append(store.keyRows().rows());
        keys.first();
    }

    const QString folder = CreateExchangeFolder(store);
    const QString fileName = dialogs().saveFileName(
        {.title = QStringLiteral("Snimi konfiguraciju na disk:"),
         .folder = folder,
         .fileName = DefaultExportFileName(configuration.DeviceConfigID.value_or(QString()), today),
         .filter = kConfigFileFilter,
         .defaultSuffix = kConfigFileSuffix});
    // On cancel nothing is written and no beep sounds, unlike the case without a configuration
    // above.
    if (fileName.isEmpty())
        return;
    // Saved as staged: the rows keep their pending inserts, as files of this kind always have.
    savePacketFile(staged, fileName, store.outsideWrites());
    // Reached only when the write succeeded, since a failed one throws.
    dialogs().beep();
}

} // namespace pelu
