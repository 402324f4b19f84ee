#pragma once

#include "devicelink.h"
#include "masterkeys.h"

namespace pelu {

// Asks for access, checks the device's model and reads its master keys; the pipes are closed in
// every case. Each step shows its own failure; the fields are written only on success.
[[nodiscard]] bool ReadMasterKeys(DeviceLink &link, MasterKeyFields &fields);

// Asks for access, checks the device's model and writes the three masters, master 1 first; a failed
// write ends with "Greska pri upisu MASTER-a!" after the routine's own messages. The pipes are closed
// in every case.
[[nodiscard]] bool WriteMasterKeys(DeviceLink &link, const MasterKeyTexts &texts);

} // namespace pelu
