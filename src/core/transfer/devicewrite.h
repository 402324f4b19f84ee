#pragma once

#include "devicelink.h"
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

// The two gauges of a write, 0..100: settings and key table.
struct WriteGauges
{
    int Config = 0;
    int Kljucevi = 0;
    bool operator==(const WriteGauges &) const = default;
};

// The configuration as the write takes it; a value the store holds none of is nothing.
struct ConfigurationToWrite
{
    std::optional<QString> DeviceModel; // nothing when there is no configuration at all
    std::optional<int> Mode;
    std::optional<int> OnTime;     // tenths of a second
    std::optional<int> MinOffTime; // tenths of a second
    KeyTableImage keys{{}};
};

// How the caller follows a write.
struct WriteObserver
{
    // Once, after the model check and before anything is written: handles what is pending (a click
    // on cancel) and says whether the write goes on.
    std::function<bool()> mayStart;
    // From here on the write cannot be stopped.
    std::function<void()> committed;
    // A gauge moved.
    std::function<void(const WriteGauges &)> gaugesChanged;
};

// Writes the chosen parts into the device: checks its model against the configuration's, then the
// settings (with the link's pauses between the gauge steps) and the whole key table, 640 frames.
// Every value and every key that would be written is checked before the first write: when one is
// missing or no key, nothing is written. Shows every message of the write; the pipes are closed
// when it returns, however it ends.
[[nodiscard]] TransferEnd WriteDeviceConfiguration(DeviceLink &link, const ConfigurationToWrite &configuration,
                                                   WriteParts parts, WriteGauges &gauges,
                                                   const WriteObserver &observer);

} // namespace pelu
