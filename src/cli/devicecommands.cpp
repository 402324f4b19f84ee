/*
 * Runs the subcommands whose first word is "device". Reading the summary and saving the
 * configuration to a file are done here, while write, restore and diff are passed on with the same
 * context, link and result. Failures here travel as CommandError, so a handler that returns has
 * done its work.
 */
#include "devicecommands.h"

#include "cliresult.h"
#include "commanderror.h"
#include "deviceaccess.h"
#include "devicelink.h"
#include "deviceread.h"
#include "devicesummary.h"
#include "fileargument.h"
#include "safewritecommands.h"
#include "snapshotfile.h"

#include <QDateTime>
#include <QFileInfo>
#include <QJsonObject>

namespace pelu {

namespace {

// Opens the device's access, or ends the command with the reason.
void openAccess(const CommandContext &context, DeviceLink &link)
{
    // An empty refusal means the access is open. The refusal's reason is not used here, only its
    // message.
    if (const std::optional<AccessRefusal> refusal = OpenDeviceAccess(context, link))
        throw CommandError(refusal->message);
}

void info(DeviceLink &link, CliResult &result)
{
    const DeviceSummary summary = ReadDeviceSummary(link, [](const DeviceSummary &) {});
    // The model is the one value that must be there; the others may be missing and are then given
    // as empty.
    if (!summary.model)
        throw CommandError(QStringLiteral("Uredjaj nije procitan"));
    // An empty variant becomes an empty field in the line and null in JSON.
    const QVariant capacity = summary.capacity ? QVariant(*summary.capacity) : QVariant();
    const QString access = summary.accessOpen ? QStringLiteral("open") : QStringLiteral("closed");
    // As lines, a field and its value each; as JSON, one object of the device.
    if (!result.json()) {
        result.add({{"field", "model"}, {"value", *summary.model}});
        result.add({{"field", "capacity"}, {"value", capacity}});
        result.add({{"field", "version"}, {"value", summary.version.value_or(QString())}});
        result.add({{"field", "identification"}, {"value", summary.identification.value_or(QString())}});
        result.add({{"field", "access"}, {"value", access}});
    }
    // Set in both forms, but print looks at it only for JSON. Without a recordsName, no records
    // appear in that object.
    result.setObject({{"model", *summary.model},
                      {"maxKeys", QJsonValue::fromVariant(capacity)},
                      {"version", summary.version.value_or(QString())},
                      {"identification", summary.identification.value_or(QString())},
                      {"access", access}});
}

void read(const CommandContext &context, DeviceLink &link, CliResult &result)
{
    const FileArgument file = FileArgument::forWriting(context.request.command[2], QStringLiteral("device.puc"));
    // The target is checked before the device is touched, so that a folder given as the file is
    // refused before a password is read or a transfer run.
    const QFileInfo target(file.path());
    if (target.exists() && !target.isFile())
        throw CommandError(QStringLiteral("Nije obicna datoteka: %1").arg(file.path()));
    openAccess(context, link);
    DeviceOperation operation;
    if (!operation.begin())
        throw CommandError(QStringLiteral("Uredjaj je zauzet"));
    // In this function the table gives only the key count of the outcome; the file is written from
    // reading.
    Table keys(QStringLiteral("cdsKeysInDevice"), KeysInDeviceFields());
    keys.createDataSet();
    DeviceReading reading;
    ReadGauges gauges;
    const TransferEnd end = ReadDeviceConfiguration(link, reading, keys, gauges, operation);
    // Comes before the check of end, so that the operation is told its outcome after a failed
    // transfer too.
    operation.finish(end);
    if (end != TransferEnd::Completed)
        throw CommandError(QStringLiteral("Uredjaj nije procitan"));
    // Reached only by a completed transfer, so a partial reading is never saved.
    SaveReading(file.path(), reading, QDateTime::currentDateTime(), QStringLiteral("procitano"));
    // Sent to standard output, the file is the whole result.
    if (file.isStream())
        file.sendWritten(context.streams.out);
    else
        result.addOutcome({{"file", target.absoluteFilePath()}, {"keyCount", keys.recordCount()}});
}

} // namespace

bool runDeviceCommand(const CommandContext &context, DeviceLink &link, CliResult &result)
{
    const QStringList &command = context.request.command;
    if (command.front() != QLatin1String("device"))
        return false;
    // The request must already hold this second word, and for read a third, the file: neither is
    // checked here.
    const QString &what = command[1];
    if (what == QLatin1String("info"))
        info(link, result);
    else if (what == QLatin1String("read"))
        read(context, link, result);
    else if (what == QLatin1String("write"))
        RunDeviceWrite(context, link, result);
    else if (what == QLatin1String("restore"))
        RunDeviceRestore(context, link, result);
    else if (what == QLatin1String("diff"))
        RunDeviceDiff(context, link, result);
    else
        return false;
    return true;
}

} // namespace pelu
