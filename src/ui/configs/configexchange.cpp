/*
 * Runs the export and import of configuration files through the dialogs, leaving the file work to
 * the export and import code. Both paths ask for a file name first and stop without touching the
 * store when it is empty.
 */
#include "configexchange.h"

#include "configexport.h"
#include "configimport.h"
#include "dialogs.h"

namespace pelu {

QString AskAndExportCurrentConfiguration(ConfigStore &store, const QDate &today)
{
    const std::optional<FileDialogRequest> request = ExportFileRequest(store, today);
    if (!request) {
        dialogs().beep();
        return {};
    }
    const QString fileName = dialogs().saveFileName(*request);
    if (fileName.isEmpty())
        return {};
    ExportCurrentConfiguration(store, fileName);
    dialogs().beep();
    return fileName;
}

QString AskAndImportConfigurations(ConfigStore &store, const std::function<void()> &showCurrentConfiguration)
{
    const QString fileName = dialogs().openFileName(ImportFileRequest(store));
    // The empty name is tested first, so a cancelled dialog never reaches the import.
    if (fileName.isEmpty() || !AskAndImportConfigurationFile(store, fileName, showCurrentConfiguration))
        return {};
    return fileName;
}

bool AskAndImportConfigurationFile(ConfigStore &store, const QString &fileName,
                                   const std::function<void()> &showCurrentConfiguration)
{
    // The import is built from the file before the question, because it supplies the question's
    // text; nothing is applied until the user has said Yes.
    ConfigurationImport import(store, fileName);
    if (!dialogs().confirm(import.question()))
        return false;
    import.apply([](const QString &warning) {
        dialogs().beep();
    dialogs().warning(warning);
});
showCurrentConfiguration();
dialogs().beep();
return true;
} // namespace pelu

} // namespace pelu
