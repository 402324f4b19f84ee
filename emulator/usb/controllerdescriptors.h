#pragma once

#include <QByteArray>
#include <cstdint>

namespace pelu::emulator {

enum class EndpointType { Interrupt, Bulk };

// What the controller tells the host about itself over USB: vendor and product, one configuration
// with interface 0 and its two endpoints of 64 bytes, OUT 0x01 and IN 0x81.
struct ControllerIdentity
{
    std::uint16_t vendor = 0x04D8;
    std::uint16_t product = 0x9789;
    EndpointType endpoints = EndpointType::Interrupt;
};

inline constexpr std::uint8_t kOutEndpoint = 0x01;
inline constexpr std::uint8_t kInEndpoint = 0x81;
inline constexpr int kPacketSize = 64;

// The device descriptor followed by the whole configuration, as a device reports them (and as
// sysfs shows them in its "descriptors" file).
QByteArray ControllerDescriptors(const ControllerIdentity &identity);

} // namespace pelu::emulator
