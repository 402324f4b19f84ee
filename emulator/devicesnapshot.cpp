/*
 * Turns the live device model into display texts in one pass. Device texts are decoded with
 * DeviceText and keys become identifiers through KeyIdFromBytes, so the snapshot holds finished
 * strings and no longer depends on the device once TakeSnapshot returns. Unset values get a
 * wording of their own instead of raw bytes.
 */
#include "devicesnapshot.h"

#include "settingsvalues.h"

namespace pelu::emulator {

namespace {

QString AccessText(std::uint8_t state)
{
    switch (state) {
    case 0:
        return QStringLiteral("Stanje pristupa: 0 (trazi lozinku)");
    case 1:
        return QStringLiteral("Stanje pristupa: 1 (trazi MASTER kljuc)");
    // Every state from 2 up counts as open, and its number is shown.
    default:
        return QStringLiteral("Stanje pristupa: %1 (pristup otvoren)").arg(state);
    }
}

} // namespace

DeviceSnapshot TakeSnapshot(const DeviceModel &device)
{
    // This is a reference into the model, so the device must not change until the snapshot is
    // complete.
    const DeviceState &state = device.state();
    DeviceSnapshot snapshot;
    snapshot.identification = {
        QStringLiteral("Model: %1").arg(DeviceText(state.model)),
        QStringLiteral("Max. kljuceva: %1").arg(state.capacity),
        QStringLiteral("Verzija: %1.%2").arg(state.versionMajor).arg(state.versionMinor),
        QStringLiteral("Identifikacija: %1")
            .arg(state.identification.isEmpty() ? QStringLiteral("(nema)") : DeviceText(state.identification)),
    };
    snapshot.access = {AccessText(device.accessState()), state.hasPassword()
                                                             ? QStringLiteral("Lozinka: postavljena")
                                                             : QStringLiteral("Lozinka: nije postavljena")};
    // The tool's lines, without the spaces that align them in its tree.
    for (const QString &line : DeviceSettingsLines(state.mode, state.onTime, state.minOffTime))
        snapshot.settings << line.simplified();
    // A device that was never set up holds a mode the tool does not name.
    if (state.mode > 2)
        snapshot.settings[0] = QStringLiteral("Nacin rada: nije podesen (%1)").arg(state.mode);
    for (int i = 0; i < kMasterCount; ++i) {
        const KeyBytes &master = state.masters[i];
        // The shown number starts at 1, so masters[0] appears as MASTER 1.
        snapshot.masters << QStringLiteral("MASTER %1: %2")
                                .arg(i + 1)
                                .arg(master == kNoKey ? QStringLiteral("nije postavljen") : KeyIdFromBytes(master));
    }
    for (int number = 0; number < kKeyTableSlots; ++number) {
        const DeviceSlot &slot = state.keyTable[number];
        // A slot without a key is still listed when it has an owner or a nonzero group. The number
        // stays the table index, so blank slots leave gaps.
        if (!slot.isBlank())
            snapshot.keys.append({number, KeyIdFromBytes(slot.key), slot.group, DeviceText(slot.owner)});
    }
    if (device.keyAtReader())
        snapshot.keyAtReader = KeyIdFromBytes(*device.keyAtReader());
    return snapshot;
}

} // namespace pelu::emulator
