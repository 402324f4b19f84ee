#include "configstore.h"

#include "atomicfile.h"
#include "changelog.h"
#include "commanderror.h"
#include "datapacket.h"
#include "fileownership.h"
#include "filterexpression.h"
#include "longwork.h"
#include "storebackups.h"
#include "tableguards.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <span>
#include <utility>

namespace pelu {

namespace {

const QString DataTypeField = QStringLiteral("DataType");

FieldDef stringField(const char *name, int width)
{
    return {QString::fromLatin1(name), FieldType::String, width};
}

FieldDef numberField(const char *name, FieldType type)
{
    return {QString::fromLatin1(name), type, 0};
}

// Writes one store row for every row of source's view, in view order: the fields that source has
// are its values, the row kind fills its field, the rest are null. Leaves source at its end, as
// walking it row by row would.
void writeStoreRows(Table &source, const QString &rowKind, const PacketRowWriter &write)
{
    const QList<FieldDef> storeFields = ConfigStore::storeRowFields();
    std::vector<int> copied; // per store field: the source field, or -1
    std::vector<CellView> row;
    for (const FieldDef &field : storeFields) {
        copied.push_back(source.fieldIndex(field.name));
        row.push_back(field.name == DataTypeField ? CellView{false, rowKind, 0} : CellView());
    }
    source.first();
    source.forEachViewRow([&](RowView values) {
        for (size_t field = 0; field < copied.size(); ++field) {
            if (copied[field] >= 0)
                row[field] = values.cell(size_t(copied[field]));
        }
        write(row);
    });
    if (source.recordCount() > 1)
        source.last();
    source.next();
}

// The working tables' fields are store row fields, with the same types and sizes.
QList<FieldDef> storeFieldsNamed(std::span<const QStringView> names)
{
    const QList<FieldDef> storeFields = ConfigStore::storeRowFields();
    QList<FieldDef> fields;
    for (QStringView name : names) {
        for (const FieldDef &field : storeFields) {
            if (field.name == name)
                fields.append(field);
        }
    }
    return fields;
}

// The rows of one working table: the store row fields it takes and their values.
struct SplitTarget
{
    explicit SplitTarget(const QList<FieldDef> &fields) : rows(fields), batched(rows)
    {
        const QList<FieldDef> storeFields = ConfigStore::storeRowFields();
        for (const FieldDef &field : fields) {
            for (int from = 0; from < storeFields.size(); ++from) {
                if (storeFields.at(from).name.compare(field.name, Qt::CaseInsensitive) == 0) {
                    storeFieldOf.push_back(from);
                    break;
                }
            }
        }
    }

    void take(std::span<const CellView> row)
    {
        taken.clear();
        for (int from : storeFieldOf)
            taken.push_back(row[size_t(from)]);
        batched.append(taken);
    }

    std::vector<int> storeFieldOf;
    std::vector<CellView> taken;
    TableColumns rows;
    BatchedRows batched;
};

// Store rows by their kind: settings rows and key rows; rows of another kind are left out.
struct StoreSplit
{
    void take(std::span<const CellView> row)
    {
        // A row is of one kind at most.
        if (settingsRows.matches(row, Qt::CaseSensitive))
            settings.take(row);
        else if (keyRows.matches(row, Qt::CaseSensitive))
            keys.take(row);
    }

    FilterExpression settingsRows =
        FilterExpression::parse(ConfigStore::settingsFilter(), ConfigStore::storeRowFields());
    FilterExpression keyRows = FilterExpression::parse(ConfigStore::keysFilter(), ConfigStore::storeRowFields());
    SplitTarget settings{ConfigStore::settingsFields()};
    SplitTarget keys{ConfigStore::keyFields()};
};

// Runs one file's part of the save. Any failure, running out of memory included, ends the save with
// that file's message and, on a line of its own, the file and the reason.
template <typename Save> void saveFileOrThrow(const QString &failureText, const QString &filePath, Save &&save)
{
    QString reason;
    try {
        save();
        return;
    } catch (const CommandError &error) {
        reason = error.message();
    } catch (const std::bad_alloc &) {
        reason = QStringLiteral("Cannot write %1: not enough memory").arg(filePath);
    } catch (const std::exception &error) {
        reason = QStringLiteral("Cannot write %1: %2").arg(filePath, QString::fromLocal8Bit(error.what()));
    } catch (...) {
        reason = QStringLiteral("Cannot write %1: unexpected failure").arg(filePath);
    }
    throw CommandError(failureText + QLatin1Char('\r') + reason);
}

// A data file must be a plain file: reading a named pipe, a device or a folder would wait for ever,
// never end or fail with a puzzling reason. A link to nothing (a share that is not mounted) is no
// missing file: taking it for one would start an empty store and put it in the link's place.
void refuseUnlessRegularFile(const QString &filePath)
{
    const QFileInfo file(filePath);
    if (file.isSymLink() && !file.exists())
        throw CommandError(QStringLiteral("Cannot open %1: it is a link to %2, which does not exist")
                               .arg(filePath, file.symLinkTarget()));
    if (file.exists() && !file.isFile())
        throw CommandError(QStringLiteral("Cannot open %1: it is not a regular file").arg(filePath));
}

// The hash of the file's bytes as loaded or created.
ContentHash loadOrCreate(Table &table, const QString &filePath)
{
    if (QFileInfo::exists(filePath)) {
        ContentHash hash;
        loadPacketFile(table, filePath, &hash);
        return hash;
    }
    if (table.isActive())
        table.emptyDataSet();
    else
        table.createDataSet();
    return savePacketFile(table, filePath);
}

// The identity of the file as it was read or made: none when it changed while it was read.
std::optional<FileIdentity> identityAsRead(const QString &filePath, const std::optional<FileIdentity> &beforeReading)
{
    std::optional<FileIdentity> now = identityOf(filePath);
    return !beforeReading || beforeReading == now ? now : std::nullopt;
}

} // namespace

ConfigStore::ConfigStore()
    : m_configSettings(QStringLiteral("cdsConfigSettings"), settingsFields()),
      m_configKeys(QStringLiteral("cdsConfigKeys"), keyFields()),
      m_keysDatabase(QStringLiteral("cdsKeysDatabase"), registerFields()),
      m_configs(QStringLiteral("cdsConfigs"), storeRowFields()), m_settingsRows(m_configSettings),
      m_keyRows(m_configKeys), m_registerRows(m_keysDatabase),
      m_stagedSettingsRows(m_configs, {{DataTypeField, QStringLiteral("Settings")}}),
      m_stagedKeyRows(m_configs, {{DataTypeField, QStringLiteral("Keys")}}), m_session(m_configSettings, m_configKeys)
{
    m_configSettings.createDataSet();
    m_configKeys.createDataSet();
    m_keysDatabase.setCaseInsensitiveFilter(true);
}

void ConfigStore::LoadStore(Access access)
{
    LoadStore(access, QDir::currentPath());
}

void ConfigStore::LoadStore(Access access, const QString &workingFolder)
{
    m_workingFolder = workingFolder;
    m_readOnly = access == Access::ReadOnly;
    const QString dataFolder = m_workingFolder + QStringLiteral("/data");
    if (m_readOnly) {
        if (!QFileInfo::exists(storeFilePath()))
            throw CommandError(QStringLiteral("U ovom folderu nema baze: %1").arg(storeFilePath()));
        // A look may still write a file elsewhere (an export, a report): its temporary is listed as
        // the window lists its own, so the next start removes what a kill left. The window's start
        // removes them; a look removes nothing.
        if (QFileInfo(dataFolder).isWritable())
            m_outsideWrites.emplace(dataFolder + QStringLiteral("/.unfinished-writes"));
    } else {
        if (!QFileInfo(dataFolder).isDir() && !makeFolder(dataFolder, FolderAccess::OwnerOnly).isEmpty())
            throw CommandError(QStringLiteral("Cannot create DATA directory!"));
        // Before anything in the folder is touched: the temporaries there may be another program's save.
        m_lock.emplace(dataFolder);
        if (const StoreLock::Result lock = m_lock->acquire(); !lock.mayWrite()) {
            m_heldElsewhere = lock.outcome == StoreLock::Outcome::HeldElsewhere;
            throw CommandError(lock.message());
        }
        m_outsideWrites.emplace(dataFolder + QStringLiteral("/.unfinished-writes"));
        m_outsideWrites->removeLeftovers();
    }

    for (const QString &filePath : {storeFilePath(), registerFilePath()}) {
        if (!m_readOnly)
            removeInterruptedWrites(filePath);
        refuseUnlessRegularFile(filePath);
    }

    TableClosing scratchClosing(m_configs);
    const LongWork work(QStringLiteral("Ucitavanje podataka..."));
    // The store's rows go straight to the working tables, as filtering the scratch table by the row
    // kind and copying its view would put them there; nothing changes when a file is refused.
    StoreSplit split;
    const std::optional<FileIdentity> storeFileBefore = identityOf(storeFilePath());
    const std::optional<FileIdentity> registerFileBefore = identityOf(registerFilePath());
    if (QFileInfo::exists(storeFilePath()))
        readPacketFile(
            storeRowFields(), storeFilePath(), [&split](std::span<const CellView> row) { split.take(row); },
            &m_fileHashes[0]);
    else
        m_fileHashes[0] = loadOrCreate(m_configs, storeFilePath());
    if (!m_readOnly)
        m_fileHashes[1] = loadOrCreate(m_keysDatabase, registerFilePath());
    else if (QFileInfo::exists(registerFilePath()))
        loadPacketFile(m_keysDatabase, registerFilePath(), &m_fileHashes[1]);
    else
        m_keysDatabase.createDataSet();
    split.settings.batched.flush();
    split.keys.batched.flush();
    m_fileIdentities = {identityAsRead(storeFilePath(), storeFileBefore),
                        identityAsRead(registerFilePath(), registerFileBefore)};

    {
        ControlsSuspension settingsSuspension(m_configSettings);
        ControlsSuspension keysSuspension(m_configKeys);
        m_configs.setFilter(settingsFilter());
        m_configs.setFiltered(true);
        // The index first, so that the rows are sorted once, as they go in.
        m_configSettings.setIndexFieldNames(QStringLiteral("DeviceConfigID"));
        m_configSettings.insertRows(std::move(split.settings.rows));
        m_configs.setFilter(keysFilter());
        m_configKeys.setIndexFieldNames(QStringLiteral("Group; Owner; KeyID"));
        m_configKeys.insertRows(std::move(split.keys.rows));
        m_configs.emptyDataSet();
        m_configs.close();

        m_configSettings.first();
    }
    m_session.clear();
    if (!m_readOnly) {
        for (Table *table : {&m_configSettings, &m_configKeys})
            table->setObserver(m_session.observerOf(*table));
    }
    m_loaded = true;
}

void ConfigStore::SaveStore()
{
    // Nothing was loaded, so writing would put an empty store over files that may hold data.
    if (!m_loaded)
        return;
    if (m_readOnly)
        throw CommandError(QStringLiteral("Cannot save DataBase file!\rThe store was loaded to be read only."));
    const QString dataFolder = m_workingFolder + QStringLiteral("/data");
    const QDateTime now = QDateTime::currentDateTime();
    // The files this save replaces are kept first; a backup that cannot be made never stops the save.
    m_backupFailure = KeepStoreBackup(dataFolder, now, knownFiles());
    // Updates stay suspended after a save, as the run ends; a failed save gives them back, since the
    // window stays open on the data in memory.
    m_configSettings.disableControls();
    m_configKeys.disableControls();
    bool saved = false;
    const LongWork work(QStringLiteral("Snimanje podataka..."));
    const auto resumeUnlessSaved = qScopeGuard([&] {
        if (saved)
            return;
        m_configSettings.enableControls();
        m_configKeys.enableControls();
    });
    saveFileOrThrow(QStringLiteral("Cannot save DataBase file!"), storeFilePath(), [this] {
        // A command that left the scratch table open must not keep the store from being saved.
        m_configs.close();
        for (Table *table : {&m_configSettings, &m_configKeys}) {
            table->setFiltered(false);
            table->setFilter(QString());
        }
        // The rows the scratch table would get, the settings rows first, written straight from the
        // working tables (their values are the store row's fields, of the same types and sizes).
        m_fileHashes[0] = savePacketFile(
            storeRowFields(), qint64(m_configSettings.recordCount()) + m_configKeys.recordCount(),
            [this](const PacketRowWriter &write) {
                writeStoreRows(m_configSettings, QStringLiteral("Settings"), write);
                writeStoreRows(m_configKeys, QStringLiteral("Keys"), write);
            },
            storeFilePath());
        m_fileIdentities[0] = identityOf(storeFilePath());
    });
    saveFileOrThrow(QStringLiteral("Cannot save KeysDataBase file!"), registerFilePath(), [this] {
        m_keysDatabase.mergeChangeLog();
        m_fileHashes[1] = savePacketFile(m_keysDatabase, registerFilePath());
        m_fileIdentities[1] = identityOf(registerFilePath());
    });
    saved = true;
    // The session's changes are appended once the store files hold them; the log never stops the save.
    m_changeLogFailure =
        m_session.isEmpty() ? QString() : AppendChangeLog(dataFolder, m_session.lines(), CurrentUserAndHost());
    m_session.clear();
}

StoreFilesContent ConfigStore::knownFiles() const
{
    StoreFilesContent known;
    for (size_t file = 0; file < known.size(); ++file) {
        if (m_fileIdentities[file])
            known[file] = KnownFileContent{*m_fileIdentities[file], m_fileHashes[file]};
    }
    return known;
}

QString ConfigStore::storeFilePath() const
{
    return m_workingFolder + QStringLiteral("/data/Database.xml");
}

QString ConfigStore::registerFilePath() const
{
    return m_workingFolder + QStringLiteral("/data/KeysDatabase.xml");
}

QString ConfigStore::exchangeFolder() const
{
    return m_workingFolder + QStringLiteral("/Konfiguracije");
}

QList<FieldDef> ConfigStore::storeRowFields()
{
    return {stringField("DeviceConfigID", 32),
            stringField("DataType", 16),
            stringField("KeyID", 18),
            numberField("Group", FieldType::Word),
            stringField("Owner", 30),
            {QStringLiteral("Memo"), FieldType::Memo, 128},
            stringField("DeviceModel", 16),
            numberField("MaxKeys", FieldType::Word),
            numberField("Mode", FieldType::Word),
            numberField("OnTime", FieldType::Integer),
            numberField("MinOffTime", FieldType::Integer)};
}

QList<FieldDef> ConfigStore::settingsFields()
{
    return storeFieldsNamed(recordFieldNames<ConfigurationRecord>());
}

QList<FieldDef> ConfigStore::keyFields()
{
    return storeFieldsNamed(recordFieldNames<KeyRecord>());
}

QList<FieldDef> ConfigStore::registerFields()
{
    return {stringField("KeyID", 18), stringField("Owner", 30), numberField("Created", FieldType::DateTime)};
}

QString ConfigStore::settingsFilter()
{
    return DataTypeField + QStringLiteral(" = ") + quotedFilterValue(QStringLiteral("Settings"));
}

QString ConfigStore::keysFilter()
{
    return DataTypeField + QStringLiteral(" = ") + quotedFilterValue(QStringLiteral("Keys"));
}

QString ConfigStore::configurationFilter(const QString &name)
{
    return exactFilterTerm(QStringLiteral("DeviceConfigID"), name);
}

} // namespace pelu
