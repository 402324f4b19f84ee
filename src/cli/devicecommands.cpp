/*
 * Runs the device subcommands: a summary, a reading saved to a file, and a write in two stages.
 * runDeviceCommand() picks the function by the second word; each one uses the caller's link, adds
 * its results to the CliResult and throws CommandError on failure. Reading and writing open the
 * device's access first, and hand a DeviceOperation to the code that does the transfer. A write is
 * prepared and previewed before confirm() is called, and that call is reached only when the
 * request says yes.
 */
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
#include <QTextStream>
#include <cstdio>

namespace pelu {

namespace {

QString passwordOf(const SubcommandRequest &request)
{
    QString password;
    if (!request.passwordFile.isEmpty()) {
        QFile file(request.passwordFile);
        if (!file.open(QIODevice::ReadOnly))
            throw CommandError(QStringLiteral("Lozinka se ne moze procitati: %1").arg(request.passwordFile));
        password = QString::fromUtf8(file.readLine());
    } else {
        QTextStream input(stdin);
        password = input.readLine();
    }
    // A line read from a file keeps its line end, so "abc\r\n" is cut to "abc". Spaces are kept as
    // part of the password.
    while (password.endsWith(u'\n') || password.endsWith(u'\r'))
        password.chop(1);
    return password;
}

// Opens the device's access: as it is, or by its password.
void openAccess(const SubcommandRequest &request, DeviceLink &link)
{
    bool wantsPassword = false;
    link.setPasswordPrompt([&wantsPassword] { wantsPassword = true; });
    if (RequestAccess(link))
        return;
    // With no password asked for, there is nothing to answer, so the command fails without reading
    // the password file or waiting on standard input.
    if (!wantsPassword)
        throw CommandError(QStringLiteral("Pristup uredjaju nije otvoren"));
    // Access is requested again only after the login succeeds; either failure ends the command.
    if (!LoginWithPassword(link, passwordOf(request)) || !RequestAccess(link))
        throw CommandError(QStringLiteral("Pristup uredjaju nije otvoren: lozinka nije prihvacena"));
}

void info(DeviceLink &link, CliResult &result)
{
    const DeviceSummary summary = ReadDeviceSummary(link, [](const DeviceSummary &) {});
    // Only the model is required. A missing capacity is passed on as null, and a missing version
    // or identification as an empty string.
    if (!summary.model)
        throw CommandError(QStringLiteral("Uredjaj nije procitan"));
    result.add({{"field", "model"}, {"value", *summary.model}});
    result.add({{"field", "capacity"}, {"value", summary.capacity ? QVariant(*summary.capacity) : QVariant()}});
    result.add({{"field", "version"}, {"value", summary.version.value_or(QString())}});
    result.add({{"field", "identification"}, {"value", summary.identification.value_or(QString())}});
    result.add(
        {{"field", "access"}, {"value", summary.accessOpen ? QStringLiteral("open") : QStringLiteral("closed")}});
}

void read(const SubcommandRequest &request, DeviceLink &link, CliResult &result)
{
    const QString path = request.command[2];
    const QFileInfo target(path);
    // Checked before the device is used, so an unsuitable target costs no reading. A path that
    // doesn't exist yet passes.
    if (target.exists() && !target.isFile())
        throw CommandError(QStringLiteral("Nije obicna datoteka: %1").arg(path));
    openAccess(request, link);
    DeviceOperation operation;
    if (!operation.begin())
        throw CommandError(QStringLiteral("Uredjaj je zauzet"));
    Table keys(QStringLiteral("cdsKeysInDevice"), KeysInDeviceFields());
    keys.createDataSet();
    DeviceReading reading;
    ReadGauges gauges;
    const TransferEnd end = ReadDeviceConfiguration(link, reading, keys, gauges, operation);
    // The operation is told how the transfer ended before the result is tested, so a failed
    // reading is reported to it too.
    operation.finish(end);
    if (end != TransferEnd::Completed)
        throw CommandError(QStringLiteral("Uredjaj nije procitan"));
    SaveReading(path, reading, QDateTime::currentDateTime(), QStringLiteral("procitano"));
    result.add({{"file", target.absoluteFilePath()}, {"keys", keys.recordCount()}});
}

void write(const SubcommandRequest &request, DeviceLink &link, CliResult &result)
{
    const QString name = request.command[2];
    ConfigStore store;
    store.LoadStore(ConfigStore::Access::ReadOnly);
    // The configuration is looked up before access is opened, so a wrong name fails without
    // touching the device.
    SelectConfiguration(store, name);

    openAccess(request, link);
    DeviceOperation operation;
    SafeWrite safeWrite(
        link, operation,
        {CurrentConfigurationToWrite(store), WriteParts{true, true}, name, DevicesFolder(store.exchangeFolder())});
    if (safeWrite.prepare() != TransferEnd::Completed)
        throw CommandError(QStringLiteral("Upis nije poceo; uredjaj je ostao kakav je bio"));
    // The snapshot's path and the preview go to standard error, which keeps standard output for
    // the result a script reads.
    std::fprintf(stderr, "Snimak uredjaja: %s\n", qPrintable(safeWrite.snapshotPath()));
    for (const QString &line : PreviewLines(safeWrite.preview()))
        std::fprintf(stderr, "%s\n", qPrintable(line));
    // Without yes the command stops here, after the preview has been printed, so it can be run
    // once to see what would be written.
    if (!request.yes) {
        safeWrite.cancel();
        throw CommandError(QStringLiteral("Nista nije upisano: potvrdite upis sa --yes"));
    }
    const TransferEnd end = safeWrite.confirm();
    result.add({{"result", safeWrite.result().text()}, {"snapshot", safeWrite.snapshotPath()}});
    // runSubcommand() prints the records only when nothing is thrown, so the message has to carry
    // the result text and the snapshot's path itself.
    if (end != TransferEnd::Completed)
        throw CommandError(QStringLiteral("Upis nije proveren (%1); snimak za vracanje: %2")
                               .arg(safeWrite.result().text(), safeWrite.snapshotPath()));
}

} // namespace

bool runDeviceCommand(const SubcommandRequest &request, DeviceLink &link, CliResult &result)
{
    if (request.command.front() != QLatin1String("device"))
        return false;
    const QString &what = request.command[1];
    if (what == QLatin1String("info"))
        info(link, result);
    else if (what == QLatin1String("read"))
        read(request, link, result);
    else if (what == QLatin1String("write"))
        write(request, link, result);
    else
        return false;
    return true;
}

} // namespace pelu
