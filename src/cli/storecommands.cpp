/*
 * Runs one command on the store: runStoreCommand picks a function by the command's first word, and
 * that function opens a StoreSession, works on the loaded store and adds records to the result or
 * writes a file. A session opened for changes first waits for the lock and refuses to go on over
 * an interrupted program's unsaved changes. Revoking and importing end with save(), while
 * restoring a backup replaces the store by its own call. Notes, previews and refused lines go to
 * the error stream, apart from exported data. A refusal travels as a CommandError to
 * runStoreCommand, which removes folders the failed command brought into being and throws it on.
 */
#include "storecommands.h"

#include "changelog.h"
#include "cliresult.h"
#include "commanderror.h"
#include "commandstreams.h"
#include "configexport.h"
#include "configimport.h"
#include "configstore.h"
#include "configurationchoice.h"
#include "configurationreport.h"
#include "datetimetext.h"
#include "fileargument.h"
#include "journalformat.h"
#include "keylistimport.h"
#include "keysacross.h"
#include "recoveryjournal.h"
#include "reportpainter.h"
#include "storebackups.h"
#include "storelock.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QJsonObject>
#include <QThread>

namespace pelu {

namespace {

// The largest configuration file taken from standard input.
constexpr qint64 kMaxStandardInputBytes = 256 * 1024 * 1024;

QString dataFolderOf(const CommandContext &context)
{
    return QDir(context.storeFolder).filePath(QStringLiteral("data"));
}

// Waits up to the seconds asked for while another program holds the store's lock; the load then
// takes it, or refuses with the holder's name.
void waitForStoreLock(const CommandContext &context)
{
    const QString dataFolder = dataFolderOf(context);
    // Without a data folder there is no lock to wait for, and a wait of 0 seconds leaves the
    // answer to the load.
    if (context.request.waitSeconds <= 0 || !QFileInfo(dataFolder).isDir())
        return;
    QDeadlineTimer deadline(std::chrono::seconds(context.request.waitSeconds));
    for (;;) {
        StoreLock probe(dataFolder);
        // The lock is tried before the deadline is looked at, so there is at least one attempt.
        // Any outcome other than a lock held elsewhere ends the wait at once and is left for the
        // load to deal with.
        if (probe.acquire().outcome != StoreLock::Outcome::HeldElsewhere || deadline.hasExpired())
            return;
        probe.release();
        // The pause keeps the loop from spinning: a wait of 2 seconds makes about 20 attempts at
        // most.
        QThread::msleep(100);
    }
}

// The store of the current folder, loaded for one command.
class StoreSession
{
public:
    // The order matters for a change: wait for the lock, load for writing, then look for a journal
    // with changes. Throwing here means that the command's own work never starts.
    StoreSession(const CommandContext &context, bool changes) : m_err(context.streams.err)
    {
        if (changes)
            waitForStoreLock(context);
        m_store.LoadStore(changes ? ConfigStore::Access::Write : ConfigStore::Access::ReadOnly, context.storeFolder);
        // Unsaved changes in the journal belong to the state the interrupted program had reached.
        // Changing the store under them would leave them without the data they were made on, so
        // the user has to settle them first.
        if (changes && RecoveryJournal(m_store).inspect().kind == RecoveryJournal::Found::Kind::Changes)
            throw CommandError(QStringLiteral("Program je prekinut pre cuvanja izmena (%1). Pokrenite ga u "
                                              "ovom folderu da ih vrati ili odbaci, pa ponovite komandu.")
                                   .arg(RecoveryJournal(m_store).filePath()));
        // A look leaves the journal alone: it may be a running window's.
        const QString journal = RecoveryJournal(m_store).filePath();
        // QFileInfo gives size 0 for a missing file, so neither an absent journal nor one holding
        // just its header brings up the note.
        if (!changes && QFileInfo(journal).size() > journal::kHeaderSize)
            writeMessage(context.streams.err,
                         QStringLiteral("napomena: %1 ima nesacuvane izmene programa koji radi sa ovim podacima ili je "
                                        "prekinut; rezultati su prema podacima kako su poslednji put sacuvani.")
                             .arg(QDir::toNativeSeparators(journal)));
    }

    ConfigStore &store() { return m_store; }

    void select(const QString &name) { SelectConfiguration(m_store, name); }

    // A failed backup or change log is told as a line and not thrown, because SaveStore has
    // returned by then and the command goes on to report its result.
    void save()
    {
        m_store.SaveStore();
        if (!m_store.backupFailure().isEmpty())
            writeLine(m_err, BackupFailureText(m_store.backupFailure()));
        if (!m_store.changeLogFailure().isEmpty())
            writeLine(m_err, ChangeLogFailureText(m_store.changeLogFailure()));
    }

private:
    QIODevice &m_err;
    ConfigStore m_store;
};

// The file a command writes must not be a folder or another special file.
void requireWritablePath(const QString &path)
{
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        throw CommandError(QStringLiteral("Nije obicna datoteka: %1").arg(path));
}

void list(const CommandContext &context, CliResult &result)
{
    StoreSession session(context, false);
    QHash<QString, int> keyCounts;
    Table &keys = session.store().cdsConfigKeys();
    const size_t configField = size_t(keys.fieldIndex(u"DeviceConfigID"));
    // One pass over the key table counts for all configurations, instead of a search for each. A
    // configuration without keys has no entry in the hash and is listed with 0.
    keys.forEachStoredRow([&](RowView row, Table::RowChange) { ++keyCounts[row[configField].toString()]; });
    for (const ConfigurationRecord &configuration : session.store().settingsRows().rows()) {
        const QString name = configuration.DeviceConfigID.value_or(QString());
        result.add({{"name", name},
                    {"keyCount", keyCounts.value(name)},
                    {"maxKeys", configuration.MaxKeys ? QVariant(*configuration.MaxKeys) : QVariant()},
                    {"model", configuration.DeviceModel.value_or(QString())}});
    }
}

// Keeps a missing value apart from a stored 0: the invalid QVariant turns into null in JSON.
QVariant orNull(const std::optional<int> &value)
{
    return value ? QVariant(*value) : QVariant();
}

void show(const CommandContext &context, CliResult &result)
{
    const QString &name = context.request.command[1];
    StoreSession session(context, false);
    session.select(name);
    const ConfigurationRecord configuration = session.store().settingsRows().current();
    // As lines, a record per field of the configuration, then one per key; as JSON, the configuration
    // with its settings and the list of its keys.
    const QList<std::pair<QString, QVariant>> fields{
        {"DeviceConfigID", name},
        {"DeviceModel", configuration.DeviceModel.value_or(QString())},
        {"MaxKeys", orNull(configuration.MaxKeys)},
        {"Mode", orNull(configuration.Mode)},
        {"OnTime", orNull(configuration.OnTime)},
        {"MinOffTime", orNull(configuration.MinOffTime)},
        {"Memo", configuration.Memo.value_or(QString())},
    };
    // In JSON these values go into the object set at the end; adding them as records too would mix
    // them with the keys.
    if (!result.json()) {
        for (const auto &[field, value] : fields)
            result.add({{"field", field}, {"value", value}});
    }
    const QJsonObject settings{
        {"mode", QJsonValue::fromVariant(orNull(configuration.Mode))},
        {"onTime", QJsonValue::fromVariant(orNull(configuration.OnTime))},
        {"minOffTime", QJsonValue::fromVariant(orNull(configuration.MinOffTime))},
        {"memo", configuration.Memo.value_or(QString())},
    };
    int slot = 0;
    // The slot is the key's place in the row order, counted from 1, so the third row is shown as
    // slot 3. It is not read from the record, and skipping a row here would have to keep the count
    // going.
    for (const KeyRecord &key : session.store().keyRows().rows())
        result.add({{"", QStringLiteral("Key")},
                    {"keyId", key.KeyID.value_or(QString())},
                    {"group", orNull(key.Group)},
                    {"owner", key.Owner.value_or(QString())},
                    {"slot", ++slot}});
    result.setObject({{"name", name},
                      {"model", configuration.DeviceModel.value_or(QString())},
                      {"maxKeys", QJsonValue::fromVariant(orNull(configuration.MaxKeys))},
                      {"settings", settings}},
                     QStringLiteral("keys"));
}

// A key found nowhere gives an empty result and no error, unlike revoke, which fails in that case.
void findKey(const CommandContext &context, CliResult &result)
{
    StoreSession session(context, false);
    for (const KeyHolding &holding : FindKeyAcross(session.store(), context.request.command[1]))
        result.add({{"name", holding.configuration},
                    {"", holding.keyId},
                    {"group", holding.group},
                    {"owner", holding.owner},
                    {"slot", holding.slot}});
}

// Takes the key out of every configuration as one change; without --yes only names the
// configurations that hold it, on standard error, and changes nothing.
void revoke(const CommandContext &context, CliResult &result)
{
    const QString &keyId = context.request.command[1];
    const bool confirmed = context.request.yes;
    // Without --yes the session is read-only: it does not wait for the lock and leaves an
    // interrupted program's journal as a note instead of a refusal.
    StoreSession session(context, confirmed);
    if (!confirmed) {
        QStringList holding;
        for (const KeyHolding &key : FindKeyAcross(session.store(), keyId))
            holding << key.configuration;
        // A configuration can hold the key more than once. With two holdings in A and one in B,
        // two names are printed and the message counts 2, not 3.
        holding.removeDuplicates();
        if (holding.isEmpty())
            throw CommandError(QStringLiteral("Kljuc %1 nije ni u jednoj konfiguraciji").arg(keyId));
        for (const QString &configuration : holding)
            writeLine(context.streams.err, configuration);
        throw CommandError(QStringLiteral("Nista nije promenjeno: potvrdite povlacenje kljuca iz %1 konfiguracija "
                                          "sa --yes")
                               .arg(holding.size()));
    }
    // The call needs an undo list, but this one ends with the function, so nothing can be undone
    // from it afterwards.
    KeyUndoList undoList;
    const std::vector<QString> changed = RevokeKeyAcross(session.store(), undoList, keyId);
    // Thrown before save(), so a key that no configuration holds does not cause the store to be
    // written.
    if (changed.empty())
        throw CommandError(QStringLiteral("Kljuc %1 nije ni u jednoj konfiguraciji").arg(keyId));
    session.save();
    for (const QString &configuration : changed)
        result.add({{"name", configuration}});
}

// The backup the command names by its number in the list (1 the newest).
StoreBackup chosenBackup(const QString &dataFolder, const QString &number)
{
    const std::vector<StoreBackup> backups = ListStoreBackups(dataFolder).backups;
    bool isNumber = false;
    const int chosen = number.toInt(&isNumber);
    // Text that is not a number is refused as well as one out of range. With 3 backups, "3" gives
    // index 2, while "0", "4" and "x" throw.
    if (!isNumber || chosen < 1 || chosen > int(backups.size()))
        throw CommandError(QStringLiteral("Nema rezervne kopije broj %1 (ima ih %2)").arg(number).arg(backups.size()));
    return backups[std::size_t(chosen - 1)];
}

// Numbers follow the order of ListStoreBackups, the same that chosenBackup counts by, so the two
// must keep using the same list.
void backups(const CommandContext &context, CliResult &result)
{
    StoreSession session(context, false);
    const StoreBackups list = ListStoreBackups(dataFolderOf(context));
    int number = 0;
    for (const StoreBackup &backup : list.backups) {
        const StoreContent content = ReadBackupContent(backup);
        // A backup that cannot be read is told on the error stream but still takes its number;
        // leaving it out would shift the later ones away from what restore-backup expects.
        if (!content.error.isEmpty())
            writeLine(context.streams.err, content.error);
        result.add({{"number", ++number},
                    {"date", dateTimeText(backup.at)},
                    {"configurations", qsizetype(content.configurations.size())},
                    {"keys", qsizetype(content.keys.size())}});
    }
    if (list.passedOver > 0)
        writeLine(context.streams.err,
                  QStringLiteral("Preskocenih foldera koji nisu rezervne kopije: %1").arg(list.passedOver));
}

// Puts the backup in the store's place after keeping the store as a backup; without --yes only says
// what it would change.
void restoreBackup(const CommandContext &context, CliResult &result)
{
    StoreSession session(context, context.request.yes);
    const QString dataFolder = dataFolderOf(context);
    // The list is read anew here, so a backup made since the numbers were printed moves the older
    // ones: what was 1 is then 2. The differences printed below let the user see which content was
    // chosen.
    const StoreBackup backup = chosenBackup(dataFolder, context.request.command[1]);
    const StoreContent content = ReadBackupContent(backup);
    // Unreadable content stops the command here, before it is compared or put in the store's
    // place.
    if (!content.error.isEmpty())
        throw CommandError(content.error);
    // Printed with --yes too, and before the restore, while the session still holds the content
    // about to be replaced.
    for (const QString &line : DifferencesOfBackup(content, StoreContentOf(session.store())).lines())
        writeLine(context.streams.err, line);
    if (!context.request.yes)
        throw CommandError(QStringLiteral("Nista nije vraceno: potvrdite vracanje rezervne kopije sa --yes"));
    QString keptAs;
    QString logFailure;
    // This call does the whole replacement, so no session.save() follows. A returned text means
    // failure and ends the command, while a change log failure comes back separately and is only
    // told.
    if (const QString failure =
            RestoreStoreBackup(session.store(), backup, QDateTime::currentDateTime(), &keptAs, &logFailure);
        !failure.isEmpty())
        throw CommandError(failure);
    if (!logFailure.isEmpty())
        writeLine(context.streams.err, ChangeLogFailureText(logFailure));
    result.add({{"restored", backup.folder}, {"kept", keptAs}});
}

void exportConfiguration(const CommandContext &context)
{
    StoreSession session(context, false);
    session.select(context.request.command[1]);
    const FileArgument file = FileArgument::forWriting(context.request.command[2], QStringLiteral("export.puc"));
    // Checked before the export opens the path. For "-" the path is a new name in a temporary
    // folder, so it passes.
    requireWritablePath(file.path());
    ExportCurrentConfiguration(session.store(), file.path());
    file.sendWritten(context.streams.out);
}

// The command names the file and asks for its import: that is the answer to the import's question.
void importConfigurations(const CommandContext &context)
{
    const QString &path = context.request.command[1];
    // The input is taken in before the session opens, so a slow standard input does not keep the
    // store locked, and a missing file is refused without loading the store. The object owns the
    // temporary copy and must live until the import has been applied.
    const FileArgument argument =
        FileArgument::forReading(path, context.streams.in, QStringLiteral("import.puc"), kMaxStandardInputBytes);
    const QFileInfo file(argument.path());
    // Names the path as the user typed it, since for "-" argument.path() is a temporary name they
    // have never seen.
    if (!file.isFile())
        throw CommandError(QStringLiteral("%1: %2").arg(
            file.exists() ? QStringLiteral("Nije obicna datoteka") : QStringLiteral("Datoteka ne postoji"), path));
    StoreSession session(context, true);
    ConfigurationImport import(session.store(), argument.path());
    import.apply([&](const QString &warning) { writeMessage(context.streams.err, warning);
});
session.save();
} // namespace

void exportCsv(const CommandContext &context)
{
    StoreSession session(context, false);
    session.select(context.request.command[1]);
    // Passing the store's list lets the temporary file of the atomic write be tracked while it
    // exists.
    WriteNamedFile(context.request.command[2], CurrentKeyListCsv(session.store()), context.streams.out,
                   session.store().outsideWrites());
}

void importCsv(const CommandContext &context, CliResult &result)
{
    const QString &path = context.request.command[2];
    // The FileArgument lives until the end of this full expression, long enough for
    // ReadKeyListFile to read a temporary copy. Keeping just its path for later would leave the
    // name of a folder already removed.
    const QByteArray bytes = ReadKeyListFile(
        FileArgument::forReading(path, context.streams.in, QStringLiteral("keys.csv"), kMaxKeyListFileBytes).path());
    StoreSession session(context, true);
    session.select(context.request.command[1]);
    // The lines are checked against the selected configuration, so selecting has to come before
    // this.
    const KeyListImportCheck check = CheckKeyList(bytes, CurrentImportTarget(session.store()));
    if (!check.fileProblem.isEmpty())
        throw CommandError(check.fileProblem);
    for (const RefusedCsvLine &line : check.refused)
        writeLine(context.streams.err, QStringLiteral("%1:%2: %3").arg(path).arg(line.line).arg(line.reason));
    // With 10 lines of which 2 are refused, the command stops here without --yes and changes
    // nothing; with it, 8 keys are imported and the outcome gives keyCount 8 and refusedLineCount
    // 2.
    if (!check.refused.empty() && !context.request.yes)
        throw CommandError(QStringLiteral("Odbijeno redova: %1, nista nije promenjeno (--yes uvozi prihvacene "
                                          "redove: %2)")
                               .arg(check.refused.size())
                               .arg(check.accepted.size()));
    KeyUndoList undoList;
    ImportKeyList(session.store(), undoList, check.accepted, path);
    session.save();
    result.addOutcome(
        {{"keyCount", qsizetype(check.accepted.size())}, {"refusedLineCount", qsizetype(check.refused.size())}},
        {{"name", context.request.command[1]}});
}

void report(const CommandContext &context)
{
    const QString &name = context.request.command[1];
    const QString &path = context.request.command[2];
    StoreSession session(context, false);
    session.select(name);
    const ConfigurationReportSource source =
        CurrentConfigurationReportSource(session.store(), QDateTime::currentDateTime());
    // The PDF is made in memory first, so a report that fails to draw leaves a file already at the
    // path as it was.
    const std::optional<QByteArray> pdf = reportPdf(ConfigurationReport(source), name);
    if (!pdf)
        throw CommandError(QStringLiteral("Izvestaj nije napravljen: %1").arg(path));
    WriteNamedFile(path, *pdf, context.streams.out, session.store().outsideWrites());
}

} // namespace pelu

// The name is matched exactly, and false is returned before any store is opened, so a name that is
// not handled here leaves the folder as it was.
bool runStoreCommand(const CommandContext &context, CliResult &result)
{
    const QString &name = context.request.command.front();
    // A command that fails leaves no store behind where there was none, nor an empty exchange folder.
    const bool hadStore = QFileInfo::exists(dataFolderOf(context));
    const QString exchangeFolder = QDir(context.storeFolder).filePath(QStringLiteral("Konfiguracije"));
    // Both flags must be taken before the command runs; afterwards a folder it made could not be
    // told from one that was there.
    const bool hadExchangeFolder = QFileInfo::exists(exchangeFolder);
    try {
        if (name == QLatin1String("list"))
            list(context, result);
        else if (name == QLatin1String("show"))
            show(context, result);
        else if (name == QLatin1String("find-key"))
            findKey(context, result);
        else if (name == QLatin1String("revoke"))
            revoke(context, result);
        else if (name == QLatin1String("backups"))
            backups(context, result);
        else if (name == QLatin1String("restore-backup"))
            restoreBackup(context, result);
        else if (name == QLatin1String("export"))
            exportConfiguration(context);
        else if (name == QLatin1String("import"))
            importConfigurations(context);
        else if (name == QLatin1String("export-csv"))
            exportCsv(context);
        else if (name == QLatin1String("import-csv"))
            importCsv(context, result);
        else if (name == QLatin1String("report"))
            report(context);
        else
            return false;
    } catch (const CommandError &) {
        // The command's session is a local of its function and is already destroyed when this
        // handler runs. The data folder is removed with its content, which is why it must not have
        // existed before.
        if (!hadStore)
            QDir(dataFolderOf(context)).removeRecursively();
        // rmdir removes an empty folder only, so files in the exchange folder are kept.
        if (!hadExchangeFolder)
            QDir().rmdir(exchangeFolder);
        throw;
    }
    return true;
}

} // namespace pelu
