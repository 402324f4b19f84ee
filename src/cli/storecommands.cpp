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
#include "recoveryjournal.h"
#include "reportpainter.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QJsonObject>

namespace pelu {

namespace {

// The store of the current folder, loaded for one command.
class StoreSession
{
public:
    StoreSession(const CommandContext &context, bool changes)
    {
        m_store.LoadStore(changes ? ConfigStore::Access::Write : ConfigStore::Access::ReadOnly, context.storeFolder);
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
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        throw CommandError(QStringLiteral("Nije obicna datoteka: %1").arg(path));
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    requireWritablePath(path);
    if (const QString failure = writeFileAtomically(path, bytes); !failure.isEmpty())
        throw CommandError(QStringLiteral("Datoteka nije upisana: %1\r%2").arg(path, failure));
}

void list(const CommandContext &context, CliResult &result)
{
    StoreSession session(context, false);
    QHash<QString, int> keyCounts;
    Table &keys = session.store().cdsConfigKeys();
    const size_t configField = size_t(keys.fieldIndex(u"DeviceConfigID"));
    keys.forEachStoredRow([&](RowView row, Table::RowChange) { ++keyCounts[row[configField].toString()]; });
    for (const ConfigurationRecord &configuration : session.store().settingsRows().rows()) {
        const QString name = configuration.DeviceConfigID.value_or(QString());
        result.add({{"name", name},
                    {"keys", keyCounts.value(name)},
                    {"maxKeys", configuration.MaxKeys ? QVariant(*configuration.MaxKeys) : QVariant()},
                    {"model", configuration.DeviceModel.value_or(QString())}});
    }
}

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
        if (!result.json())
            result.add({{"field", field}, {"value", value}});
        object.insert(field, QJsonValue::fromVariant(value));
    }
    int slot = 0;
    for (const KeyRecord &key : session.store().keyRows().rows())
        result.add({{"record", QStringLiteral("Key")},
                    {"keyId", key.KeyID.value_or(QString())},
                    {"group", orNull(key.Group)},
                    {"owner", key.Owner.value_or(QString())},
                    {"slot", ++slot}});
    result.setObject(object, QStringLiteral("keys"));
}

void findKey(const CommandContext &context, CliResult &result)
{
    StoreSession session(context, false);
    for (const KeyHolding &holding : FindKeyAcross(session.store(), context.request.command[1]))
        result.add({{"configuration", holding.configuration},
                    {"keyId", holding.keyId},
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
    StoreSession session(context, confirmed);
    if (!confirmed) {
        QStringList holding;
        for (const KeyHolding &key : FindKeyAcross(session.store(), keyId))
            holding << key.configuration;
        holding.removeDuplicates();
        if (holding.isEmpty())
            throw CommandError(QStringLiteral("Kljuc %1 nije ni u jednoj konfiguraciji").arg(keyId));
        for (const QString &configuration : holding)
            writeLine(context.streams.err, configuration);
        throw CommandError(QStringLiteral("Nista nije promenjeno: potvrdite povlacenje kljuca iz %1 konfiguracija "
                                          "sa --yes")
                               .arg(holding.size()));
    }
    KeyUndoList undoList;
    const std::vector<QString> changed = RevokeKeyAcross(session.store(), undoList, keyId);
    if (changed.empty())
        throw CommandError(QStringLiteral("Kljuc %1 nije ni u jednoj konfiguraciji").arg(keyId));
    session.save();
    for (const QString &configuration : changed)
        result.add({{"configuration", configuration}});
}

void exportConfiguration(const CommandContext &context)
{
    StoreSession session(context, false);
    session.select(context.request.command[1]);
    const QString &path = context.request.command[2];
    requireWritablePath(path);
    ExportCurrentConfiguration(session.store(), path);
}

// The command names the file and asks for its import: that is the answer to the import's question.
void importConfigurations(const CommandContext &context)
{
    const QString &path = context.request.command[1];
    const QFileInfo file(path);
    if (!file.isFile())
        throw CommandError(QStringLiteral("%1: %2").arg(
            file.exists() ? QStringLiteral("Nije obicna datoteka") : QStringLiteral("Datoteka ne postoji"), path));
    StoreSession session(context, true);
    ConfigurationImport import(session.store(), path);
    import.apply([&](const QString &warning) { writeMessage(context.streams.err, warning);
});
session.save();
} // namespace

void exportCsv(const CommandContext &context)
{
    StoreSession session(context, false);
    session.select(context.request.command[1]);
    writeFile(context.request.command[2], CurrentKeyListCsv(session.store()));
}

void importCsv(const CommandContext &context, CliResult &result)
{
    const QString &path = context.request.command[2];
    const QByteArray bytes = ReadKeyListFile(path);
    StoreSession session(context, true);
    session.select(context.request.command[1]);
    const KeyListImportCheck check = CheckKeyList(bytes, CurrentImportTarget(session.store()));
    if (!check.fileProblem.isEmpty())
        throw CommandError(check.fileProblem);
    for (const RefusedCsvLine &line : check.refused)
        writeLine(context.streams.err, QStringLiteral("%1:%2: %3").arg(path).arg(line.line).arg(line.reason));
    if (!check.refused.empty() && !context.request.yes)
        throw CommandError(QStringLiteral("Odbijeno redova: %1, nista nije promenjeno (--yes uvozi prihvacene "
                                          "redove: %2)")
                               .arg(check.refused.size())
                               .arg(check.accepted.size()));
    KeyUndoList undoList;
    ImportKeyList(session.store(), undoList, check.accepted, path);
    session.save();
    result.add({{"imported", qsizetype(check.accepted.size())}, {"refused", qsizetype(check.refused.size())}});
}

void report(const CommandContext &context)
{
    const QString &name = context.request.command[1];
    const QString &path = context.request.command[2];
    StoreSession session(context, false);
    session.select(name);
    const ConfigurationReportSource source =
        CurrentConfigurationReportSource(session.store(), QDateTime::currentDateTime());
    const std::optional<QByteArray> pdf = reportPdf(ConfigurationReport(source), name);
    if (!pdf)
        throw CommandError(QStringLiteral("Izvestaj nije napravljen: %1").arg(path));
    writeFile(path, *pdf);
}

} // namespace pelu

bool runStoreCommand(const CommandContext &context, CliResult &result)
{
    const QString &name = context.request.command.front();
    if (name == QLatin1String("list"))
        list(context, result);
    else if (name == QLatin1String("show"))
        show(context, result);
    else if (name == QLatin1String("find-key"))
        findKey(context, result);
    else if (name == QLatin1String("revoke"))
        revoke(context, result);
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
    return true;
}

} // namespace pelu
