#pragma once

#include <QString>
#include <functional>

namespace pelu {

// A message of device work for the user, told as the work goes on (a failed exchange, a refused key,
// the device's own warnings), or a beep without a text.
struct DeviceMessage
{
    enum class Kind { Error, Warning, Information, Plain, Beep };
    Kind kind;
    QString text;
};

// Where a device link's messages go: the windows show each in a box, the command line prints it.
using DeviceMessages = std::function<void(const DeviceMessage &message)>;

} // namespace pelu
