#pragma once

#include "filedialogrequest.h"
#include "records.h"
#include "tableguards.h"

#include <QString>
#include <functional>
#include <vector>

namespace pelu {

class ConfigStore;

// What the open dialog of an import asks: it opens in the exchange folder (made when missing; a
// CommandError when it cannot be).
[[nodiscard]] FileDialogRequest ImportFileRequest(ConfigStore &store);

// An import of the configurations of a file into the store, in two steps: the file is read into the
// scratch table, then, once the question was answered Yes, its configurations are added. The scratch
// table is left empty and closed when the import ends, applied or not.
class ConfigurationImport
{
public:
    // Reads the file. Throws CommandError when it is no data packet of store rows.
    ConfigurationImport(ConfigStore &store, const QString &fileName);
    ~ConfigurationImport();
    ConfigurationImport(const ConfigurationImport &) = delete;
    ConfigurationImport &operator=(const ConfigurationImport &) = delete;

    // The question before anything is added: how many configurations the file holds.
    QString question() const;

    // Adds the configurations in file order, each with the key rows of its name; the last added
    // becomes current. One whose name is already in the store, letter case ignored, is skipped: it
    // becomes the current one and skipped gets the warning to show (the window shows it before the
    // import goes on). The caller then refreshes the main window.
    void apply(const std::function<void(const QString &warning)> &skipped);

private:
    ConfigStore &m_store;
    TableClosing m_fileClosing;
    std::vector<ConfigurationRecord> m_configurations;
    QString m_fileName; // its name without the folder
};

} // namespace pelu
