/*
 * Builds one key's trail from the change log, the store as it is now, the write history and the
 * device register. The log is replayed first into a Membership, which then tells for each write
 * whether the written configuration held the key at that moment, so the log must come before the
 * writes. Events of both are merged by time, and two lines on the present state are added last. An
 * error in the log or the history is noted and the work goes on with what was read.
 */
#include "keytrail.h"

#include "changelog.h"
#include "configstore.h"
#include "deviceregister.h"
#include "devicesoverview.h"
#include "keysacross.h"
#include "snapshotfile.h"
#include "writehistory.h"

#include <QFileInfo>
#include <QHash>
#include <algorithm>

namespace pelu {

namespace {

// Whether a configuration held the key, change by change as the log saved them.
class Membership
{
public:
    // Changes are appended unsorted, and heldAt stops at the first later one, so they must be
    // given oldest first.
    void set(const QString &configuration, const QDateTime &at, bool held)
    {
        m_changes[configuration].push_back({at, held});
    }
    // The right side is evaluated first, so the old list is out of the hash before the new name's
    // entry is looked up. Afterwards the old name is unknown.
    void rename(const QString &from, const QString &to) { m_changes[to] += m_changes.take(from); }
    bool knows(const QString &configuration) const { return m_changes.contains(configuration); }

    // At the moment: the last change saved before it; before the first, the opposite of the first
    // (a key removed was held before); a configuration the log never names holds it when it does now.
    bool heldAt(const QString &configuration, const QDateTime &at, bool heldNow) const
    {
        const auto found = m_changes.constFind(configuration);
        if (found == m_changes.constEnd() || found->isEmpty())
            return heldNow;
        // Added at 10:00 and removed at 12:00: 09:00 gives false, the opposite of the first
        // change; 11:00 gives true; 12:00 gives false, as a change at the very moment counts.
        bool held = !found->front().second;
        for (const auto &[when, value] : *found) {
            if (when > at)
                break;
            held = value;
        }
        return held;
    }

private:
    QHash<QString, QList<std::pair<QDateTime, bool>>> m_changes;
};

QString groupOwner(const std::optional<int> &group, const QString &owner)
{
    // Group 0 is named like any other; only a missing group reads "bez grupe".
    QString text = group ? QStringLiteral("grupa %1").arg(*group) : QStringLiteral("bez grupe");
    return owner.isEmpty() ? text : text + QStringLiteral(", ") + owner;
}

QString changeText(const StoreChange &change)
{
    switch (change.kind) {
    case StoreChange::KeyAdded:
        return QStringLiteral("dodat u konfiguraciju %1 (%2)")
            .arg(change.configuration, groupOwner(change.groupAfter, change.ownerAfter));
    case StoreChange::KeyRemoved:
        return QStringLiteral("uklonjen iz konfiguracije %1").arg(change.configuration);
    case StoreChange::KeyRevoked:
        return QStringLiteral("povucen iz konfiguracije %1").arg(change.configuration);
    case StoreChange::KeyChanged:
        return QStringLiteral("izmenjen u konfiguraciji %1: %2 -> %3")
            .arg(change.configuration, groupOwner(change.groupBefore, change.ownerBefore),
                 groupOwner(change.groupAfter, change.ownerAfter));
    case StoreChange::ConfigurationAdded:
        return QStringLiteral("konfiguracija %1 dodata").arg(change.configuration);
    case StoreChange::ConfigurationDeleted:
        return QStringLiteral("konfiguracija %1 obrisana").arg(change.configuration);
    case StoreChange::ConfigurationRenamed:
        return QStringLiteral("konfiguracija %1 preimenovana u %2")
            .arg(change.configurationBefore, change.configuration);
    }
    return {};
}

} // namespace

KeyTrail TrailOfKey(ConfigStore &store, const QString &keyId)
{
    KeyTrail trail;
    const QString dataFolder = QFileInfo(store.storeFilePath()).path();
    const QString devicesFolder = DevicesFolder(store.exchangeFolder());
    const ChangeLogRead log = ReadChangeLogOfKey(dataFolder, keyId);
    trail.damagedLines += log.damagedLines;
    if (!log.error.isEmpty())
        trail.errors << log.error;

    Membership membership;
    for (const ChangeLogEntry &entry : log.entries) {
        const StoreChange &change = entry.change;
        const bool ofTheKey = !change.keyId.isEmpty();
        // A configuration's own change counts when the key was in it.
        if (!ofTheKey) {
            // Up to a rename the membership is filed under the old name, so that is the one to
            // look up.
            const QString &before =
                change.kind == StoreChange::ConfigurationRenamed ? change.configurationBefore : change.configuration;
            // Passing false for the present state leaves out configurations that the log has not
            // yet tied to the key.
            if (!membership.knows(before) || !membership.heldAt(before, entry.at, false))
                continue;
            // A rename carries the membership over and a deletion ends it; another kind leaves it
            // alone but still gets its line in the trail.
            if (change.kind == StoreChange::ConfigurationRenamed)
                membership.rename(before, change.configuration);
            else if (change.kind == StoreChange::ConfigurationDeleted)
                membership.set(before, entry.at, false);
        } else {
            // A changed key must be in the configuration, so it counts as held just like an added
            // one; removed and revoked count as not held.
            const bool held = change.kind == StoreChange::KeyAdded || change.kind == StoreChange::KeyChanged;
            membership.set(change.configuration, entry.at, held);
        }
        const QString text = changeText(change);
        trail.events.push_back(
            {entry.at, entry.who, entry.label.isEmpty() ? text : text + QStringLiteral(", ") + entry.label});
    }

    const std::vector<KeyHolding> now = FindKeyAcross(store, keyId);
    // Serves twice: as the fallback for configurations the log never names, and for the closing
    // line. A set, so a configuration holding the key in several rows is named once.
    QSet<QString> holdingNow;
    for (const KeyHolding &holding : now)
        holdingNow.insert(holding.configuration);

    // The writes of the configurations, device by device: when the key went in and when it went out.
    const WriteHistory history = ReadWriteHistory(WriteHistoryPath(devicesFolder));
    trail.damagedLines += history.damagedLines;
    if (!history.error.isEmpty())
        trail.errors << history.error;
    // Whether the key may be in each device after the writes so far, by identification; a device
    // not met yet counts as without it.
    QHash<QString, bool> inDevice;
    for (const WriteHistoryEntry &write : history.entries) {
        // A write with no keys digest leaves the device's state as it was.
        if (write.keysDigest.isEmpty())
            continue;
        const QString device = DeviceDisplayName(write.identification);
        const bool held = membership.heldAt(write.source, write.at, holdingNow.contains(write.source));
        const bool wasIn = inDevice.value(write.identification, false);
        // Without a sure result the old or the new table may be in the device, so the key counts
        // as in it if either had it. A later sure write without the key then still reports that it
        // went out.
        if (!write.result.deviceHoldsIt()) {
            if (held || wasIn)
                trail.events.push_back({write.at, device,
                                        QStringLiteral("upis konfiguracije %1 u uredjaj %2: %3")
                                            .arg(write.source, device, write.result.text())});
            inDevice.insert(write.identification, held || wasIn);
            continue;
        }
        // Only a change of state gets a line: writing a configuration with the key again over a
        // table that had it adds nothing.
        if (held && !wasIn)
            trail.events.push_back(
                {write.at, device, QStringLiteral("upisan u uredjaj %1 (konfiguracija %2)").arg(device, write.source)});
        else if (!held && wasIn)
            trail.events.push_back(
                {write.at, device,
                 QStringLiteral("uredjaj %1 upisan ponovo bez njega (konfiguracija %2)").arg(device, write.source)});
        inDevice.insert(write.identification, held);
    }
    // Stable, so at equal times the store's changes stay ahead of the writes, in the order they
    // were added.
    std::stable_sort(trail.events.begin(), trail.events.end(),
                     [](const TrailEvent &a, const TrailEvent &b) { return a.at < b.at; });

    // Where it is now.
    const QDateTime moment = QDateTime::currentDateTime();
    // The set has no fixed order; sorting keeps the text the same from run to run.
    QStringList configurations(holdingNow.begin(), holdingNow.end());
    configurations.sort();
    // Added after the sort, so the present state stays last even when a logged time lies ahead of
    // this clock.
    trail.events.push_back(
        {moment, QString(),
         configurations.isEmpty()
             ? QStringLiteral("sada ni u jednoj konfiguraciji")
             : QStringLiteral("sada u konfiguracijama: %1").arg(configurations.join(QStringLiteral(", ")))});
    const DeviceRegisterFile devices = ReadDeviceRegister(DeviceRegisterPath(devicesFolder));
    trail.damagedLines += devices.damagedLines;
    QStringList holdingDevices;
    for (const RegisteredDevice &device : devices.devices) {
        // A device registered without a key table is passed over and not named as a holder.
        if (!device.keys)
            continue;
        // Letter case is ignored, so a key registered as "0a" matches "0A".
        const bool holds =
            std::any_of(device.keys->rows.begin(), device.keys->rows.end(),
                        [&](const DeviceKeyRecord &k) { return k.KeyID.compare(keyId, Qt::CaseInsensitive) == 0; });
        if (holds)
            holdingDevices << DeviceDisplayName(device.identification);
    }
    trail.events.push_back(
        {moment, QString(),
         holdingDevices.isEmpty()
             ? QStringLiteral("nijedan uredjaj ga nema po poslednjem proverenom upisu")
             : QStringLiteral("jos je u uredjajima: %1").arg(holdingDevices.join(QStringLiteral(", ")))});
    return trail;
}

} // namespace pelu
