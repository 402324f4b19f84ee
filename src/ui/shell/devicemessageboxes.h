#pragma once

#include "devicemessage.h"

namespace pelu {

// The device link's messages in the program's message boxes, a beep as a beep.
DeviceMessages DeviceMessagesInBoxes();

} // namespace pelu
