#pragma once

#include "deviceread.h"
#include "devicewrite.h"

#include <QStringList>
#include <vector>

namespace pelu {

// What a write will change in the device, from its snapshot and what is to be written. Keys are told
// apart by their identifier; a key is compared as the device will hold it.
struct WritePreview
{
    struct SettingsChange
    {
        QString before; // a settings line as the device holds it now
        QString after;  // the same line after the write
    };
    struct KeyChange
    {
        DeviceKeyRecord before;
        DeviceKeyRecord after;
        int slot = 0; // where the key is after the write, 0..511
    };

    WriteParts parts;
    std::vector<SettingsChange> settings; // the lines that differ
    std::vector<DeviceKeyRecord> added;
    std::vector<DeviceKeyRecord> removed;
    // The slots (0..511) of the keys added, after the write, and of those removed, before it.
    std::vector<int> addedSlots;
    std::vector<int> removedSlots;
    std::vector<KeyChange> changed;          // another group or owner
    int moved = 0;                           // keys that only go to another slot
    std::vector<DeviceKeyRecord> notWritten; // the rows after the 512th
    // Slots (0..511) whose keys fail IsValidKeyId: held by the device now and not written back by a
    // write from the store; or written back as they were from the device's image.
    std::vector<int> invalidKeysInDevice;
    std::vector<int> invalidKeysRestored;
    // Slots (0..511) an image gives other bytes back than the device holds, though both list the same
    // (an owner's length byte, an owner left in a blank slot).
    std::vector<int> bytesOnlySlots;
    // The first line when the device may not be the one meant (DeviceIdentityDoubt); empty otherwise.
    QString identityLine;

    // True when the write leaves the device as it is.
    bool nothingDiffers() const;
};

WritePreview PreviewOfWrite(const DeviceReading &device, const ConfigurationToWrite &configuration, WriteParts parts);

// What the preview says besides its changes, one line each: the device's identity, the settings
// unchanged, keys with a wrong check byte, nothing to change, keys that only move.
QStringList PreviewNotes(const WritePreview &preview);

// The preview as lines of text, for the command line: its notes, then the changes.
QStringList PreviewLines(const WritePreview &preview);

// How the device holds a configuration after the write, slot by slot against what was sent.
struct WriteCheck
{
    bool settingsDiffer = false;
    std::vector<int> differingSlots; // 0..511, in slot order

    bool equal() const { return !settingsDiffer && differingSlots.empty(); }
};

// Compares a read of the device after the write with the parts written; an image's slots byte for
// byte.
WriteCheck CheckWrittenConfiguration(const DeviceReading &device, const ConfigurationToWrite &configuration,
                                     WriteParts parts);

// The message of a device that does not hold what was written: the settings and the first keySlots that
// differ (from 1), and the snapshot to restore.
QString WriteCheckFailedMessage(const WriteCheck &check, const QString &snapshotFileName);

} // namespace pelu
