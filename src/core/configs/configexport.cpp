/*
 * Proposes a file for an export and writes the current configuration to the file chosen. The two
 * are separate steps, with the window's save dialog between them. Writing gathers the settings row
 * and the keys in the scratch table first, so that one packet holds both.
 */
#include "configexport.h"

#include "configstore.h"
#include "datapacket.h"
#include "exchangefolder.h"
#include "portablefilename.h"
#include "tableguards.h"

namespace pelu {

QString DefaultExportFileName(const QString &configurationName, const QDate &date)
{
    // "A/B" on 3 January 2027 gives "Konfiguracija_A_B_03-01-2027.puc".
    return QStringLiteral("Konfiguracija_") + portableFileName(configurationName) + QLatin1Char('_') +
           date.toString(QStringLiteral("dd-MM-yyyy")) + QLatin1Char('.') + kConfigFileSuffix;
}

std::optional<FileDialogRequest> ExportFileRequest(ConfigStore &store, const QDate &today)
{
    // Checked before the request is built, so that without a configuration no exchange folder is
    // made.
    if (store.cdsConfigSettings().isEmpty())
        return std::nullopt;
    const ConfigurationRecord configuration = store.settingsRows().current();
    return FileDialogRequest{.title = QStringLiteral("Snimi konfiguraciju na disk:"),
                             .folder = CreateExchangeFolder(store),
                             .fileName = DefaultExportFileName(configuration.DeviceConfigID.value_or(QString()), today),
                             .filter = kConfigFileFilter,
                             .defaultSuffix = kConfigFileSuffix};
}

void ExportCurrentConfiguration(ConfigStore &store, const QString &fileName)
{
    Table &staged = store.cdsConfigs();
    staged.close();
    staged.createDataSet();
    // Closes the scratch table also when the saving below throws; it must live until the file is
    // written.
    TableClosing stagedClosing(staged);
    // Appended before the keys, as the file starts with the settings row.
    store.stagedSettingsRows().append(store.settingsRows().current());
    Table &keys = store.cdsConfigKeys();
    // A configuration without keys is exported as its settings row alone.
    if (!keys.isEmpty()) {
        ControlsSuspension quiet(keys);
        store.stagedKeyRows().append(store.keyRows().rows());
        // Leaves the key table on its first row, not on the one that was current before.
        keys.first();
    }
    // Saved as staged: the rows keep their pending inserts, as files of this kind always have.
    savePacketFile(staged, fileName, store.outsideWrites());
}

} // namespace pelu
