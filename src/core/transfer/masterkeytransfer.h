#pragma once

#include "devicelink.h"
#include "deviceoperation.h"
#include "masterkeys.h"

namespace pelu {

// Asks for access, checks the device's model and reads its master keys, as one operation; the pipes
// are closed in every case. Each step shows its own failure; the fields are written only on success.
// False too when an operation is already running.
[[nodiscard]] bool ReadMasterKeys(DeviceLink &link, DeviceOperation &operation, MasterKeyFields &fields);

// Asks for access, checks the device's model and writes the three masters, master 1 first, as one
// operation whose point of no return is the write; a failed write ends with "Greska pri upisu
// MASTER-a!" after the routine's own messages. The pipes are closed in every case.
[[nodiscard]] bool WriteMasterKeys(DeviceLink &link, DeviceOperation &operation, const MasterKeyTexts &texts);

} // namespace pelu
