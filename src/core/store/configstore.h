#pragma once

#include "atomicfile.h"
#include "contenthash.h"
#include "fileidentity.h"
#include "recordtable.h"
#include "sessionchanges.h"
#include "storelock.h"
#include "table.h"

#include <QString>
#include <optional>

namespace pelu {

// The store of every configuration and the keys register: the four in-memory tables, loaded from
// the two data files at start and written back at close. The main window owns one for the run.
class ConfigStore
{
public:
    ConfigStore();

    // Working tables: one settings row per configuration; the key rows of all configurations; the
    // register of keys and owners; the scratch table (closed and empty between uses).
    Table &cdsConfigSettings() { return m_configSettings; }
    Table &cdsConfigKeys() { return m_configKeys; }
    Table &cdsKeysDatabase() { return m_keysDatabase; }
    Table &cdsConfigs() { return m_configs; }

    // The same tables as typed rows. The scratch table has two views, one per row kind: rows
    // appended through them carry DataType "Settings" or "Keys"; reading takes any row of the view,
    // so filter the scratch table by the row kind first.
    RecordTable<ConfigurationRecord> &settingsRows() { return m_settingsRows; }
    RecordTable<KeyRecord> &keyRows() { return m_keyRows; }
    RecordTable<RegisterRecord> &registerRows() { return m_registerRows; }
    RecordTable<ConfigurationRecord> &stagedSettingsRows() { return m_stagedSettingsRows; }
    RecordTable<KeyRecord> &stagedKeyRows() { return m_stagedKeyRows; }

    // The changes of configurations and keys since the load or the last save, for the change log;
    // followed from the end of a load that may write.
    SessionChanges &sessionChanges() { return m_session; }

    // Takes the current folder as the working folder, creates "data" when missing, locks it for this
    // process until the store's end (one writer per store: another program's hold is refused), removes
    // what saves, exports and reports cut short by a kill left behind, loads both files (creating empty ones on a first
    // start; anything but a readable regular file is refused) and splits the store into the working
    // tables. Throws CommandError with the text to show; a store that failed to load is never saved.
    // ReadOnly (a look from the command line while the window may hold the store) takes no lock,
    // creates and removes nothing of the store (it lists only the temporaries of its own exports),
    // refuses a folder without a store file, and can never be saved.
    enum class Access { Write, ReadOnly };
    void LoadStore(Access access = Access::Write);
    // The same with another folder than the current one as the working folder.
    void LoadStore(Access access, const QString &workingFolder);
    // Merges the working tables into the store file and saves the register. Throws CommandError
    // ("Cannot save DataBase file!", "Cannot save KeysDataBase file!", then on a line of its own the
    // file and the reason) on any failure; can be called again after one. Every file is replaced
    // atomically. Does nothing when the store was not loaded.
    void SaveStore();
    bool isLoaded() const { return m_loaded; }
    // Why the last save could not keep the files it replaced as a backup; empty when it did.
    const QString &backupFailure() const { return m_backupFailure; }
    // Why the last save could not append its changes to the change log; empty when it did.
    const QString &changeLogFailure() const { return m_changeLogFailure; }
    // The load was refused because another program holds the folder.
    bool heldElsewhere() const { return m_heldElsewhere; }
    // Where writes outside the store's files (exports, reports) list their temporaries; nothing
    // before a load.
    TemporaryList *outsideWrites() { return m_outsideWrites ? &*m_outsideWrites : nullptr; }

    // The hashes of the bytes of the store file and of the register file as last loaded or saved.
    const std::array<ContentHash, 2> &fileHashes() const { return m_fileHashes; }
    // The same hashes with the identity of each file they were taken of; nothing for a file that
    // changed while it was read, or that is not known to be the one last written.
    StoreFilesContent knownFiles() const;

    const QString &WorkingFolder() const { return m_workingFolder; }
    QString storeFilePath() const;    // <working folder>/data/Database.xml
    QString registerFilePath() const; // <working folder>/data/KeysDatabase.xml
    QString exchangeFolder() const;   // <working folder>/Konfiguracije

    // Field lists of the store row (store file, scratch table, exported files), of the two working
    // tables of configurations and of the register.
    static QList<FieldDef> storeRowFields();
    static QList<FieldDef> settingsFields();
    static QList<FieldDef> keyFields();
    static QList<FieldDef> registerFields();

    // "DataType = 'Settings'" and "DataType = 'Keys'".
    static QString settingsFilter();
    static QString keysFilter();
    // "DeviceConfigID = '<name>'": the rows of one configuration, and of no other whose name begins
    // with this one's when it ends in "*".
    static QString configurationFilter(const QString &name);

private:
    Table m_configSettings;
    Table m_configKeys;
    Table m_keysDatabase;
    Table m_configs;
    RecordTable<ConfigurationRecord> m_settingsRows;
    RecordTable<KeyRecord> m_keyRows;
    RecordTable<RegisterRecord> m_registerRows;
    RecordTable<ConfigurationRecord> m_stagedSettingsRows;
    RecordTable<KeyRecord> m_stagedKeyRows;
    SessionChanges m_session;
    QString m_workingFolder;
    std::optional<StoreLock> m_lock;
    std::optional<TemporaryList> m_outsideWrites;
    std::array<ContentHash, 2> m_fileHashes{};
    std::array<std::optional<FileIdentity>, 2> m_fileIdentities;
    bool m_loaded = false;
    bool m_heldElsewhere = false;
    bool m_readOnly = false;
    QString m_backupFailure;
    QString m_changeLogFailure;
};

} // namespace pelu
