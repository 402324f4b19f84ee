#include "devicecommands.h"

#include "cliresult.h"
#include "commanderror.h"
#include "commands.h"
#include "configstore.h"
#include "configurationchoice.h"
#include "configurationsource.h"
#include "devicelink.h"
#include "deviceread.h"
#include "devicesummary.h"
#include "safewrite.h"
#include "snapshotfile.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace pelu {

namespace {

QString passwordOf(const CommandContext &context)
{
    const SubcommandRequest &request = context.request;
    QString password;
    if (!request.passwordFile.isEmpty()) {
        QFile file(request.passwordFile);
        if (!file.open(QIODevice::ReadOnly))
            throw CommandError(QStringLiteral("Lozinka se ne moze procitati: %1").arg(request.passwordFile));
        password = QString::fromUtf8(file.readLine());
    } else {
        password = QString::fromUtf8(context.streams.in.readLine());
    }
    while (password.endsWith(u'\n') || password.endsWith(u'\r'))
        password.chop(1);
    return password;
}

// Opens the device's access: as it is, or by its password.
void openAccess(const CommandContext &context, DeviceLink &link)
{
    bool wantsPassword = false;
    link.setPasswordPrompt([&wantsPassword] { wantsPassword = true; });
    if (RequestAccess(link))
        return;
    if (!wantsPassword)
        throw CommandError(QStringLiteral("Pristup uredjaju nije otvoren"));
    if (!LoginWithPassword(link, passwordOf(context)) || !RequestAccess(link))
        throw CommandError(QStringLiteral("Pristup uredjaju nije otvoren: lozinka nije prihvacena"));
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

void write(const CommandContext &context, DeviceLink &link, CliResult &result)
{
    const QString &name = context.request.command[2];
    ConfigStore store;
    store.LoadStore(ConfigStore::Access::ReadOnly, context.storeFolder);
    SelectConfiguration(store, name);

    openAccess(context, link);
    DeviceOperation operation;
    SafeWrite safeWrite(
        link, operation,
        {CurrentConfigurationToWrite(store), WriteParts{true, true}, name, DevicesFolder(store.exchangeFolder())});
    if (safeWrite.prepare() != TransferEnd::Completed)
        throw CommandError(QStringLiteral("Upis nije poceo; uredjaj je ostao kakav je bio"));
    writeLine(context.streams.err, QStringLiteral("Snimak uredjaja: ") + safeWrite.snapshotPath());
    for (const QString &line : PreviewLines(safeWrite.preview()))
        writeLine(context.streams.err, line);
    if (!context.request.yes) {
        safeWrite.cancel();
        throw CommandError(QStringLiteral("Nista nije upisano: potvrdite upis sa --yes"));
    }
    const TransferEnd end = safeWrite.confirm();
    result.add({{"result", safeWrite.result().text()}, {"snapshot", safeWrite.snapshotPath()}});
    if (end != TransferEnd::Completed)
        throw CommandError(QStringLiteral("Upis nije proveren (%1); snimak za vracanje: %2")
                               .arg(safeWrite.result().text(), safeWrite.snapshotPath()));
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
        write(context, link, result);
    else
        return false;
    return true;
}

} // namespace pelu
