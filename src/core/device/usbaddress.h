#pragma once

#include <cstdint>
#include <optional>

namespace pelu {

struct UsbDeviceIds
{
    std::uint16_t vendor = 0;
    std::uint16_t product = 0;
    bool operator==(const UsbDeviceIds &other) const = default;
};

// "vid_04d8&pid_9789" (hexadecimal, either case) into vendor and product; nothing for another form.
[[nodiscard]] std::optional<UsbDeviceIds> ParseDeviceSelector(const char *selector);

// "\MCHP_EP1" with direction 0 (host to device) gives 0x01, with direction 1 gives 0x81; nothing for
// another name, endpoint 0 or a number above 15.
[[nodiscard]] std::optional<std::uint8_t> EndpointAddress(const char *endpoint, int direction);

} // namespace pelu
