#include "devicecommands.h"

#include "cliresult.h"
#include "commanderror.h"
#include "deviceaccess.h"
#include "devicelink.h"
#include "deviceread.h"
#include "devicesummary.h"
#include "safewritecommands.h"
#include "snapshotfile.h"

#include <QDateTime>
#include <QFileInfo>

namespace pelu {

namespace {

// Opens the device's access, or ends the command with the reason.
void openAccess(const CommandContext &context, DeviceLink &link)
{
    if (const std::optional<AccessRefusal> refusal = OpenDeviceAccess(context, link))
        throw CommandError(refusal->message);
}

void info(DeviceLink &link, CliResult &result)
{
    const DeviceSummary summary = ReadDeviceSummary(link, [](const DeviceSummary &) {});
    if (!summary.model)
        throw CommandError(QStringLiteral("Uredjaj nije procitan"));
    result.add({{"field", "model"}, {"value", *summary.model}});
    result.add({{"field", "capacity"}, {"value", summary.capacity ? QVariant(*summary.capacity) : QVariant()}});
    result.add({{"field", "version"}, {"value", summary.version.value_or(QString())}});
    result.add({{"field", "identification"}, {"value", summary.identification.value_or(QString())}});
    result.add(
        {{"field", "access"}, {"value", summary.accessOpen ? QStringLiteral("open") : QStringLiteral("closed")}});
}

void read(const CommandContext &context, DeviceLink &link, CliResult &result)
{
    const QString &path = context.request.command[2];
    const QFileInfo target(path);
    if (target.exists() && !target.isFile())
        throw CommandError(QStringLiteral("Nije obicna datoteka: %1").arg(path));
    openAccess(context, link);
    DeviceOperation operation;
    if (!operation.begin())
        throw CommandError(QStringLiteral("Uredjaj je zauzet"));
    Table keys(QStringLiteral("cdsKeysInDevice"), KeysInDeviceFields());
    keys.createDataSet();
    DeviceReading reading;
    ReadGauges gauges;
    const TransferEnd end = ReadDeviceConfiguration(link, reading, keys, gauges, operation);
    operation.finish(end);
    if (end != TransferEnd::Completed)
        throw CommandError(QStringLiteral("Uredjaj nije procitan"));
    SaveReading(path, reading, QDateTime::currentDateTime(), QStringLiteral("procitano"));
    result.add({{"file", target.absoluteFilePath()}, {"keys", keys.recordCount()}});
}

} // namespace

bool runDeviceCommand(const CommandContext &context, DeviceLink &link, CliResult &result)
{
    const QStringList &command = context.request.command;
    if (command.front() != QLatin1String("device"))
        return false;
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
