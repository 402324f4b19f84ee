#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace pelu {

// Typed rows of the store's tables, named after their fields. A field that holds no value is
// std::nullopt; an empty text or a zero is a value (the store keeps the two apart and writes only
// values to its files). Members left out of a designated initializer hold no value.

// The settings row of one configuration (cdsConfigSettings, the "Settings" store rows).
struct ConfigurationRecord
{
    std::optional<QString> DeviceConfigID{};
    std::optional<QString> Memo{};
    std::optional<QString> DeviceModel{};
    std::optional<int> MaxKeys{};
    std::optional<int> Mode{};
    std::optional<int> OnTime{};     // tenths of a second
    std::optional<int> MinOffTime{}; // tenths of a second
    bool operator==(const ConfigurationRecord &) const = default;
};

// One key of a configuration (cdsConfigKeys, the "Keys" store rows).
struct KeyRecord
{
    std::optional<QString> DeviceConfigID{};
    std::optional<QString> KeyID{};
    std::optional<int> Group{};
    std::optional<QString> Owner{};
    bool operator==(const KeyRecord &) const = default;
};

// One pair of the keys-and-owners register (cdsKeysDatabase), with the time it was entered.
struct RegisterRecord
{
    std::optional<QString> KeyID{};
    std::optional<QString> Owner{};
    std::optional<QDateTime> Created{}; // its date and time of day, never shifted by a zone (wallClock)
    bool operator==(const RegisterRecord &) const = default;
};

} // namespace pelu
