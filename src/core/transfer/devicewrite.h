#pragma once

#include "devicelink.h"
#include "deviceoperation.h"
#include "devicesteps.h"
#include "keytableimage.h"
#include "transferend.h"

#include <QString>
#include <functional>
#include <optional>

namespace pelu {

// What the user chose to write: the settings, the key table, or both.
struct WriteParts
{
    bool settings = false;
    bool keys = false;
};

// The configuration as the write takes it; a value the store holds none of is nothing.
struct ConfigurationToWrite
{
    std::optional<QString> DeviceModel; // nothing when there is no configuration at all
    std::optional<int> Mode;
    std::optional<int> OnTime;     // tenths of a second
    std::optional<int> MinOffTime; // tenths of a second
    KeyTableImage keys{{}};
    // The rows of the key list after the 512th, which the device cannot hold.
    std::vector<DeviceKeyRecord> notWritten;
};

// Whether the chosen parts can be written: a model, every settings value and every key there. Shows
// why not ("Interna greska E070!", "Interna greska E071!", or the first key that is no key, named).
[[nodiscard]] bool ConfigurationWritable(const DeviceLink &link, const ConfigurationToWrite &configuration,
                                         WriteParts parts);

// Opens the pipes and checks the device's model against the configuration's (shown when it differs);
// the pipes stay open.
[[nodiscard]] bool OpenToModel(DeviceLink &link, const QString &model);

// Writes the chosen parts into the device as a step of the operation: checks what is to be written
// (before anything is sent) and the device's model, lets the operation stop, then passes its
// point of no return and writes the settings (with the link's pauses between the gauge steps) and the whole key table,
// 640 frames. Nothing is written when a check fails. Shows every message of the write; the pipes are closed when it
// returns, however it ends. framesSent, when given, gets the number of frames of the write that went through (the
// settings frame counts as one).
[[nodiscard]] TransferEnd WriteDeviceConfiguration(DeviceLink &link, const ConfigurationToWrite &configuration,
                                                   WriteParts parts, WriteGauges &gauges, DeviceOperation &operation,
                                                   int *framesSent = nullptr);
// The same write as steps for a caller that waits between them in its own way; every argument must
// outlive the steps.
DeviceSteps WriteDeviceSteps(DeviceLink &link, const ConfigurationToWrite &configuration, WriteParts parts,
                             WriteGauges &gauges, DeviceOperation &operation, int *framesSent = nullptr);

} // namespace pelu
