#pragma once

#include "devicemodel.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace pelu::emulator {

// What the emulator's window shows of the device at one moment, as texts: taken under the lock that
// the USB side takes, then shown at leisure.
struct DeviceSnapshot
{
    struct Slot
    {
        int number = 0;
        QString key;
        int group = 0;
        QString owner;
        bool operator==(const Slot &) const = default;
    };

    QStringList identification; // model, capacity, version, identification text
    QStringList access;         // the state the device reports, and whether it has a password
    QStringList settings;
    QStringList masters;
    QList<Slot> keys;    // the slots that hold something
    QString keyAtReader; // empty when no key is held there
    bool operator==(const DeviceSnapshot &) const = default;
};

// The snapshot of the device's memory and state; taking it changes nothing.
DeviceSnapshot TakeSnapshot(const DeviceModel &device);

} // namespace pelu::emulator
