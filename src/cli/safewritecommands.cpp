/*
 * Carries a configuration from the store or a file to the device, or compares the two. The three
 * entry points share run(), which builds the job, opens access to the device, prepares the safe
 * write and takes its preview. A comparison ends there; the other two need --yes to go on to
 * confirm() and are cancelled without it. Outcomes go to the CliResult, the notes and preview of a
 * write to the error stream, and a failure leaves as a CommandError.
 */
#include "safewritecommands.h"

#include "cliresult.h"
#include "commanderror.h"
#include "commandstreams.h"
#include "configstore.h"
#include "configurationchoice.h"
#include "configurationsource.h"
#include "deviceaccess.h"
#include "devicesummary.h"
#include "safewrite.h"
#include "snapshotfile.h"

#include <QFileInfo>
#include <QJsonObject>

namespace pelu {

namespace {

enum class Purpose { Write, Restore, Compare };

// What the command writes or compares, and why a restore packs the keys from slot 1 (empty otherwise).
struct CommandJob
{
    SafeWriteJob job;
    QString packedNote;
};

// The store is loaded for a restore too, since the devices' folder is derived from its exchange
// folder. A restore takes its configuration and the expected identification from the file; the
// other two purposes take theirs from the store by the name given.
CommandJob jobOf(const CommandContext &context, Purpose purpose)
{
    const QString &argument = context.request.command[2];
    ConfigStore store;
    store.LoadStore(ConfigStore::Access::ReadOnly, context.storeFolder);
    const QString devicesFolder = DevicesFolder(store.exchangeFolder());
    const WriteParts both{.settings = true, .keys = true};
    if (purpose == Purpose::Restore) {
        FileConfiguration file = ReadSnapshotToRestore(argument);
        return {{.configuration = std::move(file.configuration),
                 .parts = both,
                 .source = QFileInfo(argument).fileName(),
                 .devicesFolder = devicesFolder,
                 .expected = {.lastConfigurationCounts = false, .snapshotIdentification = file.identification}},
                file.packedNote};
    }
    // CurrentConfigurationToWrite works on the configuration selected here, so this has to come
    // first.
    SelectConfiguration(store, argument);
    return {{CurrentConfigurationToWrite(store), both, argument, devicesFolder, purpose == Purpose::Compare,
             ExpectationOfWrite(store, argument)},
            {}};
}

// A path as a POSIX shell takes it back as one word.
QString shellWord(const QString &path)
{
    // Each quote inside closes the word, adds an escaped quote and opens the word again: a'b
    // becomes 'a'\''b'.
    return u'\'' + QString(path).replace(u'\'', QStringLiteral("'\\''")) + u'\'';
}

void run(const CommandContext &context, DeviceLink &link, CliResult &result, Purpose purpose)
{
    CommandJob command = jobOf(context, purpose);
    // Of use only until command.job is moved into the SafeWrite below; packedNote is a separate
    // member and stays usable after that.
    const SafeWriteJob &job = command.job;
    if (const std::optional<AccessRefusal> refusal = OpenDeviceAccess(context, link)) {
        // The refused attempt is recorded before the throw; failing to record it gives a warning
        // and does not replace the refusal's own message.
        if (const QString warning =
                RecordRefusedWrite(job.devicesFolder, ReadDeviceSummary(link, [](const DeviceSummary &) {}), job.source,
                                   WrittenPartsText(job.parts), refusal->reason);
            !warning.isEmpty())
            link.tell(DeviceMessage::Kind::Warning, warning);
        throw CommandError(refusal->message);
    }
    DeviceOperation operation;
    SafeWrite safeWrite(link, operation, std::move(command.job));
    if (safeWrite.prepare() != TransferEnd::Completed) {
        throw CommandError(purpose == Purpose::Compare
                               ? QStringLiteral("Uredjaj nije uporedjen")
                               : QStringLiteral("Upis nije poceo; uredjaj je ostao kakav je bio"));
    }
    QIODevice &err = context.streams.err;
    if (purpose == Purpose::Compare) {
        safeWrite.endComparison();
        for (const QString &line : PreviewLines(safeWrite.preview()))
            result.add({{"line", line}});
        return;
    }
    if (!command.packedNote.isEmpty())
        writeLines(err, command.packedNote);
    writeLine(err, QStringLiteral("Snimak uredjaja: ") + safeWrite.snapshotPath());
    for (const QString &line : PreviewLines(safeWrite.preview()))
        writeLine(err, line);
    const std::optional<DeviceIdentityDoubt> &doubt = safeWrite.identityDoubt();
    // By now the snapshot's path and the preview have been printed, so a run without --yes serves
    // as a rehearsal.
    if (!context.request.yes) {
        safeWrite.cancel();
        throw CommandError(doubt ? QStringLiteral("Nista nije upisano: %1 Potvrdite upis sa --yes").arg(doubt->question)
                                 : QStringLiteral("Nista nije upisano: potvrdite upis sa --yes"));
    }
    if (doubt)
        writeLine(err, doubt->question + QStringLiteral(" Da (--yes)"));
    const TransferEnd end = safeWrite.confirm();
    QList<std::pair<QString, QVariant>> fields{{"result", safeWrite.result().text()},
                                               {"snapshot", safeWrite.snapshotPath()}};
    if (purpose == Purpose::Restore)
        fields.append({"layout", command.packedNote.isEmpty() ? QStringLiteral("exact") : QStringLiteral("packed")});
    const QString &argument = context.request.command[2];
    // Added before the end is checked, so a write that did not complete still reports its result
    // and snapshot.
    result.addOutcome(fields,
                      purpose == Purpose::Restore ? QJsonObject{{"file", argument}} : QJsonObject{{"name", argument}});
    if (end == TransferEnd::Completed)
        return;
    // The restore command is offered only when the operation counts as committed; otherwise the
    // error text alone names the snapshot.
    if (operation.committed()) {
        writeLines(err, safeWrite.wayBackText());
        writeLine(err, QStringLiteral("Vracanje snimka: pelu-admin device restore ") +
                           shellWord(safeWrite.snapshotPath()) + QStringLiteral(" --yes"));
    }
    throw CommandError(QStringLiteral("Upis nije proveren (%1); snimak za vracanje: %2")
                           .arg(safeWrite.result().text(), safeWrite.snapshotPath()));
}

} // namespace

void RunDeviceWrite(const CommandContext &context, DeviceLink &link, CliResult &result)
{
    run(context, link, result, Purpose::Write);
}

void RunDeviceRestore(const CommandContext &context, DeviceLink &link, CliResult &result)
{
    run(context, link, result, Purpose::Restore);
}

void RunDeviceDiff(const CommandContext &context, DeviceLink &link, CliResult &result)
{
    run(context, link, result, Purpose::Compare);
}

} // namespace pelu
