#include "devicesoverview.h"

#include "configurationsource.h"
#include "naturalorder.h"
#include "writepreview.h"

#include <QHash>
#include <algorithm>

namespace pelu {

namespace {

// Whether the attempt sent anything into the device (a write of settings or keys that went past its
// checks); identification, password and master changes carry no fingerprints.
bool sentConfiguration(const WriteHistoryEntry &entry)
{
    return !entry.settingsDigest.isEmpty() || !entry.keysDigest.isEmpty();
}

// The device as its register entry says it holds the parts, for a comparison with the configuration.
DeviceReading heldBy(const RegisteredDevice &device)
{
    DeviceReading reading;
    if (device.settings) {
        reading.mode = device.settings->mode;
        reading.onTime = device.settings->onTime;
        reading.minOffTime = device.settings->minOffTime;
    }
    if (device.keys)
        reading.keySlots = device.keys->rows;
    reading.keySlots.resize(kKeyTableSlots, DeviceKeyRecord{kEmptySlotKey.toString(), 0, {}});
    return reading;
}

// The configurations the history names, as they are now, each with its fingerprints made once for
// all the devices that hold it.
class CurrentConfigurations
{
public:
    CurrentConfigurations(ConfigStore &store, const QSet<QString> &names)
        : m_configurations(ConfigurationsToWrite(store, names))
    {
    }

    const ConfigurationToWrite *find(const QString &name) const
    {
        const auto found = m_configurations.constFind(name);
        return found == m_configurations.constEnd() ? nullptr : &*found;
    }

    // The fingerprints of the configuration of this name, found by find.
    const WriteDigests &digestsOf(const QString &name, const ConfigurationToWrite &configuration)
    {
        auto found = m_digests.find(name);
        if (found == m_digests.end())
            found = m_digests.insert(name, DigestsOfWrite(configuration, {.settings = true, .keys = true}));
        return *found;
    }

private:
    QHash<QString, ConfigurationToWrite> m_configurations;
    QHash<QString, WriteDigests> m_digests;
};

// The status of a device from its history lines (oldest first) and its register entry.
void findStatus(DeviceOverview &device, const std::vector<const WriteHistoryEntry *> &lines,
                const RegisteredDevice *registered, CurrentConfigurations &configurations)
{
    const WriteHistoryEntry *settings = nullptr;
    const WriteHistoryEntry *keys = nullptr;
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        const WriteHistoryEntry &entry = **line;
        if (!sentConfiguration(entry))
            continue;
        if (!device.lastWrite)
            device.lastWrite = entry;
        if (!entry.result.deviceHoldsIt())
            break;
        if (!settings && !entry.settingsDigest.isEmpty())
            settings = &entry;
        if (!keys && !entry.keysDigest.isEmpty())
            keys = &entry;
    }
    if (!device.lastWrite)
        return;
    device.configuration = device.lastWrite->source;
    if (!device.lastWrite->result.deviceHoldsIt()) {
        device.status.kind = DeviceStatus::NotVerified;
        return;
    }
    const ConfigurationToWrite *now = configurations.find(device.configuration);
    if (!now) {
        device.status.note = QStringLiteral("poslednji upis: %1, nije u bazi").arg(device.configuration);
        return;
    }
    const WriteDigests &current = configurations.digestsOf(device.configuration, *now);
    DeviceDifferences differences;
    differences.settings = settings && settings->settingsDigest != current.settings;
    differences.keys = keys && keys->keysDigest != current.keys;
    if (!differences.settings && !differences.keys) {
        device.status.kind = DeviceStatus::InStep;
        return;
    }
    // The register's record of the write counts when it is of the same write as the history's line.
    const bool keysKnown = !differences.keys || (registered && registered->keys && registered->keys->at == keys->at);
    if (registered && keysKnown) {
        const WritePreview preview = PreviewOfWrite(heldBy(*registered), *now, {.keys = differences.keys});
        differences.counted = differences.keys;
        differences.added = int(preview.added.size());
        differences.removed = int(preview.removed.size());
        differences.changed = int(preview.changed.size());
        differences.moved = preview.moved;
    }
    device.status = {DeviceStatus::AwaitsWrite, differences, {}};
}

} // namespace

QString DeviceDifferences::text() const
{
    QStringList parts;
    if (keys && !counted)
        parts << QStringLiteral("kljucevi");
    if (keys && counted) {
        QStringList counts;
        if (added > 0)
            counts << QStringLiteral("+%1").arg(added);
        if (removed > 0)
            counts << QStringLiteral("-%1").arg(removed);
        if (!counts.isEmpty())
            parts << counts.join(u' ') + QStringLiteral(" kljuc");
        if (changed > 0)
            parts << QStringLiteral("%1 kljuc izmenjen").arg(changed);
        if (moved > 0)
            parts << QStringLiteral("%1 kljuc na drugom mestu").arg(moved);
    }
    if (settings)
        parts << QStringLiteral("podesavanja");
    return parts.join(QStringLiteral(", "));
}

QString DeviceStatus::text() const
{
    switch (kind) {
    case InStep:
        return QStringLiteral("u skladu");
    case AwaitsWrite:
        return QStringLiteral("ceka upis (%1)").arg(differences.text());
    case NotVerified:
        return QStringLiteral("nije provereno");
    case Unknown:
        return note.isEmpty() ? QStringLiteral("nepoznato") : QStringLiteral("nepoznato (%1)").arg(note);
    }
    return {};
}

DevicesOverview OverviewOfDevices(ConfigStore &store, const WriteHistory &history, const DeviceRegisterFile &file)
{
    DevicesOverview overview;
    overview.damagedLines = history.damagedLines + file.damagedLines;
    for (const QString &error : {history.error, file.error}) {
        if (!error.isEmpty())
            overview.errors << error;
    }
    QHash<QString, std::vector<const WriteHistoryEntry *>> lines;
    QSet<QString> written;
    for (const WriteHistoryEntry &entry : history.entries) {
        // An attempt that stopped before the device was read tells nothing of a device.
        if (entry.model.isEmpty())
            continue;
        lines[entry.identification].push_back(&entry);
        if (sentConfiguration(entry))
            written.insert(entry.source);
    }
    // A device the file names twice is its first entry, the one that NoteDeviceSeen keeps up to date.
    QHash<QString, const RegisteredDevice *> registered;
    for (const RegisteredDevice &device : file.devices) {
        if (!registered.contains(device.identification))
            registered.insert(device.identification, &device);
    }
    CurrentConfigurations configurations(store, written);

    QStringList identifications = lines.keys() + registered.keys();
    identifications.removeDuplicates();
    std::sort(identifications.begin(), identifications.end(), naturallyBefore);
    for (const QString &identification : identifications) {
        DeviceOverview device;
        device.identification = identification;
        const RegisteredDevice *entry = registered.value(identification);
        if (entry) {
            device.model = entry->model;
            device.version = entry->version;
            device.capacity = entry->capacity;
            device.firstSeen = entry->firstSeen;
            device.lastSeen = entry->lastSeen;
        }
        // The history goes back further than the register when the history came first.
        for (const WriteHistoryEntry *line : lines.value(identification)) {
            if (!device.firstSeen.isValid() || line->at < device.firstSeen)
                device.firstSeen = line->at;
            if (!device.lastSeen.isValid() || line->at > device.lastSeen)
                device.lastSeen = line->at;
            if (!entry) {
                device.model = line->model;
                device.version = line->version;
            }
        }
        findStatus(device, lines.value(identification), entry, configurations);
        overview.devices.push_back(std::move(device));
    }
    return overview;
}

DevicesOverview ReadDevicesOverview(ConfigStore &store, const QString &devicesFolder)
{
    return OverviewOfDevices(store, ReadWriteHistory(WriteHistoryPath(devicesFolder)),
                             ReadDeviceRegister(DeviceRegisterPath(devicesFolder)));
}

std::vector<DeviceOverview> DoorsToVisit(const DevicesOverview &overview)
{
    std::vector<DeviceOverview> doors;
    std::copy_if(overview.devices.begin(), overview.devices.end(), std::back_inserter(doors),
                 [](const DeviceOverview &device) { return device.status.kind == DeviceStatus::AwaitsWrite; });
    std::stable_sort(doors.begin(), doors.end(), [](const DeviceOverview &a, const DeviceOverview &b) {
        return naturallyBefore(a.configuration, b.configuration);
    });
    return doors;
}

std::vector<WalkListDoor> WalkListDoors(const std::vector<DeviceOverview> &doors)
{
    std::vector<WalkListDoor> list;
    for (const DeviceOverview &door : doors)
        list.push_back({DeviceDisplayName(door.identification), door.configuration, door.status.differences.text()});
    return list;
}

const DeviceOverview *FindDevice(const DevicesOverview &overview, const QString &identification)
{
    const auto found =
        std::find_if(overview.devices.begin(), overview.devices.end(),
                     [&](const DeviceOverview &device) { return device.identification == identification; });
    return found == overview.devices.end() ? nullptr : &*found;
}

QString DeviceDisplayName(const QString &identification)
{
    return identification.isEmpty() ? QStringLiteral("(bez identifikacije)") : identification;
}

QString MissingIdentificationAdvice()
{
    return QStringLiteral("Uredjaji bez identifikacije ne mogu se razlikovati: upisite identifikaciju "
                          "(Povezivanje, Promena identifikacije).");
}

} // namespace pelu
