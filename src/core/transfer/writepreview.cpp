/*
 * Works out what a write would change in a device and, after it, whether the device holds what was
 * sent. PreviewOfWrite compares a reading of the device with the configuration and fills a
 * WritePreview, which PreviewNotes and PreviewLines turn into text; it leaves identityLine empty
 * for the caller to set before that. CheckWrittenConfiguration takes a later reading, and
 * WriteCheckFailedMessage words its differences. The preview pairs keys by identifier wherever
 * they stand, while the check goes strictly slot by slot. Nothing here talks to the device or
 * keeps state between calls.
 */
#include "writepreview.h"

#include "settingsvalues.h"

#include <QHash>
#include <algorithm>

namespace pelu {

namespace {

QString keyText(const DeviceKeyRecord &key)
{
    QString text = key.KeyID + QStringLiteral(", grupa ") + QString::number(key.Group);
    if (!key.Owner.isEmpty())
        text += QStringLiteral(", ") + key.Owner;
    return text;
}

// The keys that will be in the device after the write, slot by slot.
std::vector<DeviceKeyRecord> keysAfter(const ConfigurationToWrite &configuration)
{
    std::vector<DeviceKeyRecord> keys;
    for (std::size_t slot = 0; slot < configuration.keys.rows().size(); ++slot)
        keys.push_back(configuration.keys.slotAsHeld(int(slot)));
    return keys;
}

// The keys in the device now, slot by slot, their groups as it holds them when its bytes were read.
std::vector<DeviceKeyRecord> keysHeld(const DeviceReading &device)
{
    // The raw bytes are used when they cover the whole table; with any other count the records
    // already decoded in keySlots stand in for them.
    if (device.slotBytes.size() != std::size_t(kKeyTableSlots))
        return device.keySlots;
    std::vector<DeviceKeyRecord> keys;
    keys.reserve(device.slotBytes.size());
    for (const KeySlotBytes &slot : device.slotBytes)
        keys.push_back(HeldRecordOf(slot));
    return keys;
}

void compareKeys(const std::vector<DeviceKeyRecord> &deviceSlots, const std::vector<DeviceKeyRecord> &after,
                 WritePreview &preview)
{
    // Each identifier's keySlots in the device, taken one by one as the same key turns up after the write.
    QHash<QString, std::vector<int>> inDevice;
    // Runs backwards so that the lowest slot ends up last in each list, where back() and
    // pop_back() take it first. A key in slots 3 and 7 gives the list 7, 3, and its first match is
    // slot 3.
    for (int slot = int(deviceSlots.size()) - 1; slot >= 0; --slot) {
        if (deviceSlots[slot].KeyID != kEmptySlotKey)
            inDevice[deviceSlots[slot].KeyID].push_back(slot);
    }
    for (std::size_t slot = 0; slot < after.size(); ++slot) {
        const DeviceKeyRecord &key = after[slot];
        if (key.KeyID == kEmptySlotKey)
            continue;
        auto found = inDevice.find(key.KeyID);
        // Also reached when the device holds the key but its slots are all taken: a key held once
        // and written twice is paired once and added once.
        if (found == inDevice.end() || found->empty()) {
            preview.added.push_back(key);
            preview.addedSlots.push_back(int(slot));
            continue;
        }
        const int oldSlot = found->back();
        found->pop_back();
        const DeviceKeyRecord &before = deviceSlots[oldSlot];
        // A changed group or owner outweighs a change of place, so a key that has both counts as
        // changed and not as moved.
        if (before.Group != key.Group || before.Owner != key.Owner)
            preview.changed.push_back({before, key, int(slot)});
        else if (std::size_t(oldSlot) != slot)
            ++preview.moved;
    }
    // Slots still in the lists found no partner and are erased by the write: of a key held in
    // slots 3 and 7 and written once, slot 7 is removed. Walking the slots instead of the hash
    // gives the removed keys in slot order.
    for (int slot = 0; slot < int(deviceSlots.size()); ++slot) {
        const auto left = inDevice.constFind(deviceSlots[slot].KeyID);
        if (left != inDevice.constEnd() && std::find(left->begin(), left->end(), slot) != left->end()) {
            preview.removed.push_back(deviceSlots[slot]);
            preview.removedSlots.push_back(slot);
        }
    }
}

std::vector<int> slotsDifferingInBytesOnly(const DeviceReading &device, const KeyTableImage &keys)
{
    std::vector<int> found;
    // Bytes can be compared when the configuration is an exact image and the device's raw table
    // was read in full; otherwise the result is empty.
    if (!keys.exact() || device.slotBytes.size() != std::size_t(kKeyTableSlots))
        return found;
    for (int slot = 0; slot < kKeyTableSlots; ++slot) {
        const DeviceKeyRecord held = HeldRecordOf(device.slotBytes[slot]);
        const DeviceKeyRecord back = keys.slotAsHeld(slot);
        // Two empty slots count as alike whatever else their records hold. A slot whose listed key
        // differs is left to compareKeys, so it is not reported here as well.
        const bool listedAlike = held == back || (held.KeyID == kEmptySlotKey && back.KeyID == kEmptySlotKey);
        if (device.slotBytes[slot] != keys.exactSlot(slot) && listedAlike)
            found.push_back(slot);
    }
    return found;
}

void addKeyLines(QStringList &lines, const QString &title, const std::vector<DeviceKeyRecord> &keys)
{
    if (keys.empty())
        return;
    // The title needs a %1 for the number of keys; an empty list gives no title either.
    lines << title.arg(keys.size());
    for (const DeviceKeyRecord &key : keys)
        lines << QStringLiteral("    ") + keyText(key);
}

} // namespace

bool WritePreview::nothingDiffers() const
{
    // Rows that do not fit into the table count as a difference, so the note that nothing changes
    // is not shown beside them. The two lists of invalid keys and the identity line have no say.
    return settings.empty() && added.empty() && removed.empty() && changed.empty() && moved == 0 &&
           notWritten.empty() && bytesOnlySlots.empty();
}

WritePreview PreviewOfWrite(const DeviceReading &device, const ConfigurationToWrite &configuration, WriteParts parts)
{
    WritePreview preview;
    preview.parts = parts;
    if (parts.settings) {
        const QStringList before = DeviceSettingsLines(device.mode, device.onTime, device.minOffTime);
        // A setting missing from the configuration is previewed as 0.
        const QStringList after = DeviceSettingsLines(configuration.Mode.value_or(0), configuration.OnTime.value_or(0),
                                                      configuration.MinOffTime.value_or(0));
        for (qsizetype line = 0; line < std::min(before.size(), after.size()); ++line) {
            if (before[line] != after[line])
                preview.settings.push_back({before[line], after[line]});
        }
    }
    if (parts.keys) {
        compareKeys(keysHeld(device), keysAfter(configuration), preview);
        preview.notWritten = configuration.notWritten;
        preview.invalidKeysRestored = configuration.keys.slotsWithInvalidKeys();
        preview.bytesOnlySlots = slotsDifferingInBytesOnly(device, configuration.keys);
        // An exact image brings its own invalid keys back, listed in invalidKeysRestored. The
        // device's own are listed just for a write that is not an exact image, where PreviewNotes
        // announces that they are erased.
        if (!configuration.keys.exact())
            preview.invalidKeysInDevice = device.invalidKeySlots;
    }
    return preview;
}

QStringList PreviewNotes(const WritePreview &preview)
{
    QStringList lines;
    if (!preview.identityLine.isEmpty())
        lines << preview.identityLine;
    // Said when something else differs; if nothing does, the note further down already covers the
    // settings.
    if (preview.parts.settings && preview.settings.empty() && !preview.nothingDiffers())
        lines << QStringLiteral("Podesavanja ostaju ista.");
    if (!preview.invalidKeysInDevice.empty())
        lines << QStringLiteral("Uredjaj sada sadrzi kljuceve sa pogresnom kontrolnom cifrom (mesta %1); upis ih "
                                "brise, a snimak ih cuva.")
                     .arg(SlotPlaces(preview.invalidKeysInDevice));
    if (!preview.invalidKeysRestored.empty())
        lines << QStringLiteral("Mesta %1: kljucevi sa pogresnom kontrolnom cifrom vracaju se kakvi su bili.")
                     .arg(SlotPlaces(preview.invalidKeysRestored));
    if (!preview.bytesOnlySlots.empty())
        lines << QStringLiteral("Mesta %1 dobijaju nazad svoje bajtove (duzina vlasnika, ostatak u praznom mestu), "
                                "iako u listi izgledaju isto.")
                     .arg(SlotPlaces(preview.bytesOnlySlots));
    if (preview.nothingDiffers())
        lines << QStringLiteral("Uredjaj vec sadrzi ono sto se upisuje: upis nista nece promeniti.");
    if (preview.moved > 0)
        lines << QStringLiteral("Kljuceva koji samo menjaju mesto u tabeli: %1").arg(preview.moved);
    return lines;
}

QStringList PreviewLines(const WritePreview &preview)
{
    // Notes come first, then the settings, then the keys added, removed, changed and left out; a
    // group without content prints nothing.
    QStringList lines = PreviewNotes(preview);
    if (!preview.settings.empty()) {
        lines << QStringLiteral("Podesavanja:");
        for (const WritePreview::SettingsChange &change : preview.settings) {
            lines << QStringLiteral("    sada:   ") + change.before;
            lines << QStringLiteral("    posle:  ") + change.after;
        }
    }
    addKeyLines(lines, QStringLiteral("Dodaju se kljucevi (%1):"), preview.added);
    addKeyLines(lines, QStringLiteral("Brisu se kljucevi (%1):"), preview.removed);
    if (!preview.changed.empty()) {
        lines << QStringLiteral("Menjaju se kljucevi (%1):").arg(preview.changed.size());
        for (const WritePreview::KeyChange &change : preview.changed)
            lines << QStringLiteral("    ") + keyText(change.before) + QStringLiteral("  ->  grupa ") +
                         QString::number(change.after.Group) + QStringLiteral(", ") + change.after.Owner;
    }
    addKeyLines(lines, QStringLiteral("Ne upisuju se, jer uredjaj prima najvise 512 kljuceva (%1):"),
                preview.notWritten);
    return lines;
}

WriteCheck CheckWrittenConfiguration(const DeviceReading &device, const ConfigurationToWrite &configuration,
                                     WriteParts parts)
{
    WriteCheck check;
    if (parts.settings) {
        // A missing value becomes -1 here, so it does not pass for a 0 read from the device.
        check.settingsDiffer = device.mode != configuration.Mode.value_or(-1) ||
                               device.onTime != configuration.OnTime.value_or(-1) ||
                               device.minOffTime != configuration.MinOffTime.value_or(-1);
    }
    if (parts.keys) {
        const KeyTableImage &keys = configuration.keys;
        for (int slot = 0; slot < kKeyTableSlots; ++slot) {
            // An exact image is compared by raw bytes, other configurations by the record a read
            // should give back, hence slotAsRead and not the slotAsHeld of the preview. A slot
            // beyond the end of a short reading counts as differing, so a reading without keys
            // lists all 512.
            const bool differs =
                keys.exact()
                    ? std::size_t(slot) >= device.slotBytes.size() || device.slotBytes[slot] != keys.exactSlot(slot)
                    : std::size_t(slot) >= device.keySlots.size() || device.keySlots[slot] != keys.slotAsRead(slot);
            if (differs)
                check.differingSlots.push_back(slot);
        }
    }
    return check;
}

QString WriteCheckFailedMessage(const WriteCheck &check, const QString &snapshotFileName)
{
    // Meant for a check whose equal() is false; otherwise the list of differences in the message
    // would be empty.
    QStringList what;
    if (check.settingsDiffer)
        what << QStringLiteral("podesavanja");
    if (!check.differingSlots.empty())
        what << QStringLiteral("mesta tabele kljuceva ") + SlotPlaces(check.differingSlots);
    return QStringLiteral("Provera upisa nije uspela!\r\rUredjaj ne sadrzi upisanu konfiguraciju; razlikuju se: ") +
           what.join(QStringLiteral("; ")) + QStringLiteral(".\r\rStanje uredjaja pre upisa sacuvano je u snimku:\r") +
           snapshotFileName;
}

} // namespace pelu
