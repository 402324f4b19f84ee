#pragma once

#include "devicestate.h"

#include <QString>

namespace pelu::emulator {

// The emulated device's memory as a readable JSON file, so that a demo device keeps its keys between
// runs. Only slots that hold something are listed. Loading checks every value and gives a clear error
// text instead of a half-read state; saving is atomic.
[[nodiscard]] bool LoadDeviceState(const QString &path, DeviceState &state, QString &error);
[[nodiscard]] bool SaveDeviceState(const QString &path, const DeviceState &state, QString &error);

} // namespace pelu::emulator
