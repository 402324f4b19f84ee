/*
 * Runs the subcommands that work on the stored configurations. runStoreCommand() maps the first
 * word to a function, which opens its own StoreSession, for writing only in the two imports, and
 * selects a configuration where the command needs one. The functions behind export and import take
 * no path; the file's name is placed in PrintingDialogs before they are called. Both imports call
 * save() after their changes, so one that throws earlier never reaches it.
 */
#include "storecommands.h"

#include "atomicfile.h"
#include "cliresult.h"
#include "commanderror.h"
#include "configexport.h"
#include "configimport.h"
#include "configstore.h"
#include "configurationchoice.h"
#include "configurationreport.h"
#include "keylistimport.h"
#include "keysacross.h"
#include "printingdialogs.h"
#include "recoveryjournal.h"
#include "reportpainter.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QJsonObject>
#include <cstdio>

namespace pelu {

namespace {

// The store of the current folder, loaded for one command.
class StoreSession
{
public:
    // Loads the store at once. A session for changes also refuses to start when the journal holds
    // changes from a run that was cut off; the user must first restore or discard them in the
    // program. Reading commands skip this check.
    explicit StoreSession(bool changes)
    {
        m_store.LoadStore(changes ? ConfigStore::Access::Write : ConfigStore::Access::ReadOnly);
        if (changes && RecoveryJournal(m_store).inspect().kind == RecoveryJournal::Found::Kind::Changes)
            throw CommandError(QStringLiteral("Program je prekinut pre cuvanja izmena (%1). Pokrenite ga u "
                                              "ovom folderu da ih vrati ili odbaci, pa ponovite komandu.")
                                   .arg(RecoveryJournal(m_store).filePath()));
    }

    ConfigStore &store() { return m_store; }

    void select(const QString &name) { SelectConfiguration(m_store, name); }

    void save() { m_store.SaveStore(); }

private:
    ConfigStore m_store;
};

// The file a command writes must not be a folder or another special file.
void requireWritablePath(const QString &path)
{
    // Both a path that doesn't exist yet and an existing plain file pass, so a file already there
    // can be replaced.
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        throw CommandError(QStringLiteral("Nije obicna datoteka: %1").arg(path));
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    requireWritablePath(path);
    // An empty string means success; otherwise it holds the reason. The \r in the message becomes
    // a line break in forTerminal(), which puts the reason on its own line.
    if (const QString failure = writeFileAtomically(path, bytes); !failure.isEmpty())
        throw CommandError(QStringLiteral("Datoteka nije upisana: %1\r%2").arg(path, failure));
}

void list(CliResult &result)
{
    StoreSession session(false);
    QHash<QString, int> keyCounts;
    Table &keys = session.store().cdsConfigKeys();
    const size_t configField = size_t(keys.fieldIndex(u"DeviceConfigID"));
    // One pass counts the keys of all configurations: three rows of A and one of B give A 3 and B
    // 1. A configuration without keys has no entry, and value() below then gives 0.
    keys.forEachStoredRow([&](RowView row, Table::RowChange) { ++keyCounts[row[configField].toString()]; });
    for (const ConfigurationRecord &configuration : session.store().settingsRows().rows()) {
        const QString name = configuration.DeviceConfigID.value_or(QString());
        result.add({{"name", name},
                    {"keys", keyCounts.value(name)},
                    {"maxKeys", configuration.MaxKeys ? QVariant(*configuration.MaxKeys) : QVariant()},
                    {"model", configuration.DeviceModel.value_or(QString())}});
    }
}

// Keeps an unset number distinct from 0: it prints as an empty field, or as null in JSON.
QVariant orNull(const std::optional<int> &value)
{
    return value ? QVariant(*value) : QVariant();
}

void show(const QString &name, CliResult &result)
{
    StoreSession session(false);
    session.select(name);
    const ConfigurationRecord configuration = session.store().settingsRows().current();
    const QList<std::pair<QString, QVariant>> settings{
        {"DeviceConfigID", name},
        {"DeviceModel", configuration.DeviceModel.value_or(QString())},
        {"MaxKeys", orNull(configuration.MaxKeys)},
        {"Mode", orNull(configuration.Mode)},
        {"OnTime", orNull(configuration.OnTime)},
        {"MinOffTime", orNull(configuration.MinOffTime)},
        {"Memo", configuration.Memo.value_or(QString())},
    };
    QJsonObject object;
    // As lines, a record per setting and then one per key; as JSON, an object of the settings with
    // the list of its keys.
    for (const auto &[field, value] : settings) {
        // In JSON the settings must not be added as records, because print() puts every record
        // into the list named by setObject(), and they would appear among the keys.
        if (!result.json())
            result.add({{"field", field}, {"value", value}});
        object.insert(field, QJsonValue::fromVariant(value));
    }
    // Slots are numbered from 1 in the order the rows come.
    int slot = 0;
    for (const KeyRecord &key : session.store().keyRows().rows())
        result.add({{"record", QStringLiteral("Key")},
                    {"keyId", key.KeyID.value_or(QString())},
                    {"group", orNull(key.Group)},
                    {"owner", key.Owner.value_or(QString())},
                    {"slot", ++slot}});
    // This has no effect on the line form. In JSON, a configuration without keys still gets an
    // empty "keys" list.
    result.setObject(object, QStringLiteral("keys"));
}

// Needs no selected configuration, as it searches across them. When nothing is found no record is
// added, which is not treated as an error.
void findKey(const QString &keyId, CliResult &result)
{
    StoreSession session(false);
    for (const KeyHolding &holding : FindKeyAcross(session.store(), keyId))
        result.add({{"configuration", holding.configuration},
                    {"keyId", holding.keyId},
                    {"group", holding.group},
                    {"owner", holding.owner},
                    {"slot", holding.slot}});
}

void exportConfiguration(const QString &name, const QString &path, PrintingDialogs &dialogs)
{
    StoreSession session(false);
    session.select(name);
    requireWritablePath(path);
    // Must be set before the export, which gets its file name from the dialogs.
    dialogs.setFileName(QFileInfo(path).absoluteFilePath());
    ExportCurrentConfiguration(session.store(), QDate::currentDate());
}

void importConfigurations(const QString &path, PrintingDialogs &dialogs)
{
    const QFileInfo file(path);
    // A missing or unsuitable file is reported before the store is opened for writing.
    if (!file.isFile())
        throw CommandError(QStringLiteral("%1: %2").arg(
            file.exists() ? QStringLiteral("Nije obicna datoteka") : QStringLiteral("Datoteka ne postoji"), path));
    StoreSession session(true);
    dialogs.setFileName(file.absoluteFilePath());
    ImportConfigurations(session.store(), [] {});
    session.save();
}

void exportCsv(const QString &name, const QString &path)
{
    StoreSession session(false);
    session.select(name);
    writeFile(path, CurrentKeyListCsv(session.store()));
}

// Reads the file before opening the store for writing, and checks its lines before changing
// anything. With 8 lines accepted and 2 refused, the command throws unless yes is set; with yes it
// imports the 8 and reports imported 8, refused 2.
void importCsv(const SubcommandRequest &request, CliResult &result)
{
    const QString name = request.command[1];
    const QString path = request.command[2];
    const QByteArray bytes = ReadKeyListFile(path);
    StoreSession session(true);
    session.select(name);
    // The target comes from the current configuration, so the selection above has to be made
    // first.
    const KeyListImportCheck check = CheckKeyList(bytes, CurrentImportTarget(session.store()));
    if (!check.fileProblem.isEmpty())
        throw CommandError(check.fileProblem);
    // Each refused line is listed with its number and reason before the decision to stop, so the
    // user sees them all in one run.
    for (const RefusedCsvLine &line : check.refused)
        std::fprintf(stderr, "%s:%d: %s\n", qPrintable(path), line.line, qPrintable(line.reason));
    if (!check.refused.empty() && !request.yes)
        throw CommandError(QStringLiteral("Odbijeno redova: %1, nista nije promenjeno (--yes uvozi prihvacene "
                                          "redove: %2)")
                               .arg(check.refused.size())
                               .arg(check.accepted.size()));
    // ImportKeyList() needs an undo list, but this one ends with the command, so the import can't
    // be undone from it later.
    KeyUndoList undoList;
    ImportKeyList(session.store(), undoList, check.accepted, path);
    session.save();
    result.add({{"imported", qsizetype(check.accepted.size())}, {"refused", qsizetype(check.refused.size())}});
}

void report(const QString &name, const QString &path)
{
    StoreSession session(false);
    session.select(name);
    // The source is taken from the current configuration, so select() must come first.
    const ConfigurationReportSource source =
        CurrentConfigurationReportSource(session.store(), QDateTime::currentDateTime());
    const std::optional<QByteArray> pdf = reportPdf(ConfigurationReport(source), name);
    // Without a PDF the command stops before writeFile(), so a file already at the path is left as
    // it was.
    if (!pdf)
        throw CommandError(QStringLiteral("Izvestaj nije napravljen: %1").arg(path));
    writeFile(path, *pdf);
}

} // namespace

// An unknown first word returns false before a store is opened. The request must hold at least one
// word, plus the arguments its command indexes: one for show, find-key and import, two for export,
// export-csv, import-csv and report.
bool runStoreCommand(const SubcommandRequest &request, PrintingDialogs &dialogs, CliResult &result)
{
    const QStringList &command = request.command;
    const QString &name = command.front();
    if (name == QLatin1String("list"))
        list(result);
    else if (name == QLatin1String("show"))
        show(command[1], result);
    else if (name == QLatin1String("find-key"))
        findKey(command[1], result);
    else if (name == QLatin1String("export"))
        exportConfiguration(command[1], command[2], dialogs);
    else if (name == QLatin1String("import"))
        importConfigurations(command[1], dialogs);
    else if (name == QLatin1String("export-csv"))
        exportCsv(command[1], command[2]);
    else if (name == QLatin1String("import-csv"))
        importCsv(request, result);
    else if (name == QLatin1String("report"))
        report(command[1], command[2]);
    else
        return false;
    return true;
}

} // namespace pelu
