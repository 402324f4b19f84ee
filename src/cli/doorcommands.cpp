/*
 * Reports on doors and keys from the store, opened read-only: the known devices, the doors to
 * visit, the same doors as a PDF, and the trail of one key. The first three start from
 * readOverview, and DoorsToVisit narrows it for two of them. What could not be read goes to the
 * error stream, so a script reading the output gets records alone.
 */
#include "doorcommands.h"

#include "cliresult.h"
#include "commanderror.h"
#include "configstore.h"
#include "datetimetext.h"
#include "devicesoverview.h"
#include "fileargument.h"
#include "keytrail.h"
#include "reportpainter.h"
#include "snapshotfile.h"
#include "walklist.h"

namespace pelu {

namespace {

QString timeText(const QDateTime &at)
{
    // A time that is not known becomes an empty field.
    return at.isValid() ? dateTimeText(at) : QString();
}

// The register against the store, loaded into store; what could not be read of it is said on the
// error stream.
DevicesOverview readOverview(const CommandContext &context, ConfigStore &store)
{
    // Loaded first, since both the exchange folder and the overview are then taken from the store.
    store.LoadStore(ConfigStore::Access::ReadOnly, context.storeFolder);
    DevicesOverview overview = ReadDevicesOverview(store, DevicesFolder(store.exchangeFolder()));
    // An error here does not end the command: the devices that could be read are still listed.
    for (const QString &error : overview.errors)
        writeLine(context.streams.err, error);
    if (overview.damagedLines > 0)
        writeLine(context.streams.err,
                  QStringLiteral("Neprocitanih redova istorije i registra uredjaja: %1").arg(overview.damagedLines));
    return overview;
}

void devices(const CommandContext &context, CliResult &result)
{
    bool unidentified = false;
    ConfigStore store;
    // Binding to the member keeps the whole temporary overview alive for the loop. A function
    // called on it in this place would not do so before C++23.
    for (const DeviceOverview &device : readOverview(context, store).devices) {
        const std::optional<WriteHistoryEntry> &last = device.lastWrite;
        // A device without a recorded write has an empty time and result, so each record keeps its
        // ten fields.
        result.add({{"identification", DeviceDisplayName(device.identification)},
                    {"model", device.model},
                    {"version", device.version},
                    {"maxKeys", device.capacity ? QVariant(*device.capacity) : QVariant()},
                    {"firstSeen", timeText(device.firstSeen)},
                    {"lastSeen", timeText(device.lastSeen)},
                    {"lastWrite", last ? timeText(last->at) : QString()},
                    {"name", device.configuration},
                    {"result", last ? last->result.text() : QString()},
                    {"status", device.status.text()}});
        unidentified = unidentified || device.identification.isEmpty();
    }
    // Said once after the list, however many devices lack an identification.
    if (unidentified)
        writeLine(context.streams.err, MissingIdentificationAdvice());
}

void pending(const CommandContext &context, CliResult &result)
{
    ConfigStore store;
    // The same selection as walkList makes, so the records and the printed list name the same
    // doors.
    for (const DeviceOverview &door : DoorsToVisit(readOverview(context, store)))
        result.add({{"identification", DeviceDisplayName(door.identification)},
                    {"name", door.configuration},
                    {"differs", door.status.differences.text()}});
}

void walkList(const CommandContext &context)
{
    const QString &path = context.request.command[1];
    ConfigStore store;
    const std::optional<QByteArray> pdf =
        reportPdf(WalkList(WalkListDoors(DoorsToVisit(readOverview(context, store))), QDateTime::currentDateTime()),
                  WalkListTitle());
    // The PDF is complete in memory before the path is used, so a failure here leaves a file
    // already there as it was.
    if (!pdf)
        throw CommandError(QStringLiteral("Lista obilaska nije napravljena: %1").arg(path));
    // Takes the output stream beside the path. The command adds no record to the result, which is
    // why walkList is not given one.
    WriteNamedFile(path, *pdf, context.streams.out, store.outsideWrites());
}

} // namespace

void history(const CommandContext &context, CliResult &result)
{
    ConfigStore store;
    store.LoadStore(ConfigStore::Access::ReadOnly, context.storeFolder);
    // Needs the key as the second word of the request, which is not checked here.
    const KeyTrail trail = TrailOfKey(store, context.request.command[1]);
    for (const QString &error : trail.errors)
        writeLine(context.streams.err, error);
    // Damaged lines are counted, not shown, and the events that could be read still follow.
    if (trail.damagedLines > 0)
        writeLine(context.streams.err,
                  QStringLiteral("Neprocitanih redova istorije promena i upisa: %1").arg(trail.damagedLines));
    for (const TrailEvent &event : trail.events)
        result.add({{"time", dateTimeText(event.at)}, {"who", event.who}, {"what", event.what}});
}

bool runDoorCommand(const CommandContext &context, CliResult &result)
{
    const QString &name = context.request.command.front();
    if (name == QLatin1String("devices"))
        devices(context, result);
    else if (name == QLatin1String("pending"))
        pending(context, result);
    else if (name == QLatin1String("history"))
        history(context, result);
    else if (name == QLatin1String("walk-list"))
        walkList(context);
    else
        return false;
    // True says only that the name was one of these four; a command that fails leaves by an
    // exception instead.
    return true;
}

} // namespace pelu
