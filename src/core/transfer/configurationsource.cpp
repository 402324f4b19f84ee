/*
 * Turns a settings row and its key rows into what a write takes, the current configuration by the
 * same path as any other.
 */
#include "configurationsource.h"

#include "configstore.h"

namespace pelu {

ConfigurationToWrite CurrentConfigurationToWrite(ConfigStore &store)
{
    const ConfigurationRecord settings = store.settingsRows().current();
    return ConfigurationToWriteFrom(settings, store.keyRows().rows());
}

ConfigurationToWrite ConfigurationToWriteFrom(const ConfigurationRecord &settings, const std::vector<KeyRecord> &rows)
{
    std::vector<DeviceKeyRecord> keys;
    keys.reserve(rows.size());
    // Missing texts become empty and a missing group 0; a group of 300 becomes 44.
    for (const KeyRecord &key : rows)
        keys.push_back({key.KeyID.value_or(QString()), static_cast<std::uint8_t>(key.Group.value_or(0) & 0xFF),
                        key.Owner.value_or(QString())});
    // Must come before keys is moved into the image, whose own cut would drop these rows.
    std::vector<DeviceKeyRecord> notWritten = KeyTableImage::takeRowsPastTheTable(keys);
    return {settings.DeviceModel,           settings.Mode,        settings.OnTime, settings.MinOffTime,
            KeyTableImage(std::move(keys)), std::move(notWritten)};
}

} // namespace pelu
