#pragma once

#include "commandcontext.h"

#include <QString>
#include <optional>

namespace pelu {

class DeviceLink;

// Why the device's access stayed closed: the message for the user, and the reason a history line names.
struct AccessRefusal
{
    QString message;
    QString reason;
};

// Opens the device's access: as it is, or by its password from the request's file or the input.
// Nothing when it is open.
[[nodiscard]] std::optional<AccessRefusal> OpenDeviceAccess(const CommandContext &context, DeviceLink &link);

} // namespace pelu
