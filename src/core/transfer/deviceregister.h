#pragma once

#include "devicekeyrecord.h"
#include "devicesummary.h"
#include "devicewrite.h"

#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

namespace pelu {

// The settings a write put into a device that read them back equal.
struct WrittenSettings
{
    QDateTime at; // when the write began, as its history line says
    QString configuration;
    int mode = 0;
    int onTime = 0;
    int minOffTime = 0;
    bool operator==(const WrittenSettings &) const = default;
};

// The key table a write put into a device that read it back equal: the rows in slot order from slot 1,
// as the device holds them; the slots after them are blank.
struct WrittenKeys
{
    QDateTime at;
    QString configuration;
    std::vector<DeviceKeyRecord> rows;
    bool operator==(const WrittenKeys &) const = default;
};

// A device as the register keeps it: known by its identification (an empty one stands for every
// device without one), when it was first and last seen, and what the last verified writes put in it.
struct RegisteredDevice
{
    QString identification;
    QString model;
    QString version;
    std::optional<int> capacity;
    QDateTime firstSeen;
    QDateTime lastSeen;
    std::optional<WrittenSettings> settings;
    std::optional<WrittenKeys> keys;
    bool operator==(const RegisteredDevice &) const = default;
};

// The register file as read: its devices in file order and how many lines could not be read. error
// is set when the file exists but cannot be opened.
struct DeviceRegisterFile
{
    std::vector<RegisteredDevice> devices;
    int damagedLines = 0;
    QString error;
};

// The register's file in the devices' folder.
QString DeviceRegisterPath(const QString &devicesFolder);

// Reads the register; a missing file is an empty one. A line that is no register line is counted as
// damaged and skipped; a key table whose rows are not all there is dropped with its lines counted.
DeviceRegisterFile ReadDeviceRegister(const QString &filePath);

// The register's bytes, devices in the order given.
QByteArray DeviceRegisterBytes(const std::vector<RegisteredDevice> &devices);

// Notes that the device was connected at the moment: adds it, or updates its model, version,
// capacity and last seen. The file is replaced atomically; a damaged one is first kept beside it
// under a dated name, so that no line of it is lost. Returns the reason of a failure, empty on
// success.
[[nodiscard]] QString NoteDeviceSeen(const QString &devicesFolder, const DeviceSummary &device, const QDateTime &at);

// Notes what a write that the device read back equal put into it (the parts written), as
// NoteDeviceSeen replaces the file.
[[nodiscard]] QString NoteDeviceWritten(const QString &devicesFolder, const DeviceSummary &device,
                                        const QString &configuration, const ConfigurationToWrite &written,
                                        WriteParts parts, const QDateTime &at);

} // namespace pelu
