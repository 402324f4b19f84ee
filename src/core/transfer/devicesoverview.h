#pragma once

#include "deviceregister.h"
#include "walklist.h"
#include "writehistory.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace pelu {

class ConfigStore;

// What a device lacks of its configuration as the configuration is now. The counts are known when
// the register holds what the last write put into the device; otherwise only the parts that differ.
struct DeviceDifferences
{
    bool settings = false;
    bool keys = false;
    bool counted = false;
    int added = 0;
    int removed = 0;
    int changed = 0; // another group or owner
    int moved = 0;   // only in another slot

    // "+3 -1 kljuc, podesavanja", "kljucevi", ...
    QString text() const;
};

// Whether a device holds what its configuration is now.
struct DeviceStatus
{
    enum Kind {
        InStep,      // it holds the configuration as it is now, by the last write's fingerprints
        AwaitsWrite, // the configuration changed since the last write
        NotVerified, // the last write did not end with the device read back equal
        Unknown,     // never written by this tool, or from a file or a configuration no longer in the store
    };
    Kind kind = Unknown;
    DeviceDifferences differences; // for AwaitsWrite
    QString note;                  // for Unknown: where the last write came from, when it is known

    // "u skladu", "ceka upis (+3 -1 kljuc)", "nije provereno", "nepoznato"
    QString text() const;
};

// A device of the register with its last write and its status now.
struct DeviceOverview
{
    QString identification; // empty: the devices without an identification
    QString model;
    QString version;
    std::optional<int> capacity;
    QDateTime firstSeen;
    QDateTime lastSeen;
    std::optional<WriteHistoryEntry> lastWrite; // the newest attempt that sent anything into it
    QString configuration;                      // the one it is to hold: its last write's
    DeviceStatus status;
};

struct DevicesOverview
{
    std::vector<DeviceOverview> devices; // by identification, as read ("Uredjaj 2" before "Uredjaj 10")
    int damagedLines = 0;                // of the history and of the register together
    QStringList errors;                  // a history or register that could not be opened
};

// The register from the write history (the writes and their results) and the register file (every
// device connected, and what the verified writes put in), against the store as it is now.
DevicesOverview OverviewOfDevices(ConfigStore &store, const WriteHistory &history, const DeviceRegisterFile &file);
// The same from the files of the devices' folder.
DevicesOverview ReadDevicesOverview(ConfigStore &store, const QString &devicesFolder);

// The doors still to visit: the devices waiting for a write, by configuration, then identification
// (each as read: see compareNaturally).
std::vector<DeviceOverview> DoorsToVisit(const DevicesOverview &overview);

// The doors as the walk list prints them.
std::vector<WalkListDoor> WalkListDoors(const std::vector<DeviceOverview> &doors);

// The device of this identification, when the register knows it.
const DeviceOverview *FindDevice(const DevicesOverview &overview, const QString &identification);

// The name a device is listed under, and the advice for a device without identification.
QString DeviceDisplayName(const QString &identification);
QString MissingIdentificationAdvice();

} // namespace pelu
