#pragma once

#include "devicekeyrecord.h"
#include "devicelink.h"
#include "deviceoperation.h"
#include "devicesteps.h"
#include "devicesummary.h"
#include "keyslotbytes.h"
#include "table.h"
#include "transferend.h"

#include <QString>
#include <functional>
#include <vector>

namespace pelu {

// What a read takes from the device besides its key table.
struct DeviceReading
{
    QString model;
    int maxKeys = 0;
    QString version;
    QString identification;
    int mode = 0;
    int onTime = 0;     // tenths of a second
    int minOffTime = 0; // tenths of a second
    // Slots (0..511) of the listed keys whose text fails IsValidKeyId, as a garbled answer gives.
    std::vector<int> invalidKeySlots;
    // Every slot of the key table as read, blank ones included (the empty-slot key, group 0, no owner).
    std::vector<DeviceKeyRecord> keySlots;
    // The same slots byte for byte as the device answered them.
    std::vector<KeySlotBytes> slotBytes;
};

// Fields of the table of keys read: KeyID, Group, Owner.
QList<FieldDef> KeysInDeviceFields();

// Reads model, capacity, version, identification, settings and the whole key table, with the link's
// pauses between the first steps, as a step of the operation: after every change of the gauges the
// operation shows them, and the read stops for a moment and may be stopped. Values are written into reading as they
// come; keys (open, with KeysInDeviceFields) is emptied before the key table and gets one row per slot that holds a
// key, block by block. Every device step shows its own messages; a model other than the administered one gives its own.
// The pipes are closed and keys is on its first row when it returns, however it ends; the gauges stay where they got
// to.
[[nodiscard]] TransferEnd ReadDeviceConfiguration(DeviceLink &link, DeviceReading &reading, Table &keys,
                                                  ReadGauges &gauges, DeviceOperation &operation);
// The same read as steps for a caller that waits between them in its own way; every argument must
// outlive the steps.
DeviceSteps ReadDeviceSteps(DeviceLink &link, DeviceReading &reading, Table &keys, ReadGauges &gauges,
                            DeviceOperation &operation);

// The summary tree of a read: the device's lines and identification, then its settings in the
// read window's variant.
SummaryNode ReadingTree(const DeviceReading &reading);

// Places (0..511) of the key table as the user counts them, from 1, the first ten named ("3, 301 i jos 2").
QString SlotPlaces(const std::vector<int> &slots);

// The warning after a read that listed keys which fail IsValidKeyId, naming their places in the
// device's table (from 1) so that the user can decide about them before saving.
QString InvalidKeysWarning(const std::vector<int> &invalidSlots);

} // namespace pelu
