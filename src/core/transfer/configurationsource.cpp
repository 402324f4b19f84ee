#include "configurationsource.h"

#include "configstore.h"

namespace pelu {

ConfigurationToWrite CurrentConfigurationToWrite(ConfigStore &store)
{
    const ConfigurationRecord settings = store.settingsRows().current();
    std::vector<DeviceKeyRecord> keys;
    for (const KeyRecord &key : store.keyRows().rows()) {
        if (keys.size() == std::size_t(kKeyTableSlots))
            break;
        keys.push_back({key.KeyID.value_or(QString()), static_cast<std::uint8_t>(key.Group.value_or(0) & 0xFF),
                        key.Owner.value_or(QString())});
    }
    return {settings.DeviceModel, settings.Mode, settings.OnTime, settings.MinOffTime, KeyTableImage(std::move(keys))};
}

} // namespace pelu
