#include "controllerdescriptors.h"

#include <initializer_list>

namespace pelu::emulator {

namespace {

std::uint8_t Low(std::uint16_t word)
{
    return static_cast<std::uint8_t>(word & 0xFF);
}
std::uint8_t High(std::uint16_t word)
{
    return static_cast<std::uint8_t>(word >> 8);
}

void Append(QByteArray &bytes, std::initializer_list<std::uint8_t> values)
{
    for (const std::uint8_t value : values)
        bytes.append(static_cast<char>(value));
}

void AppendEndpoint(QByteArray &bytes, std::uint8_t address, EndpointType type)
{
    const bool interrupt = type == EndpointType::Interrupt;
    // bLength, ENDPOINT, bEndpointAddress, bmAttributes (interrupt or bulk), wMaxPacketSize,
    // bInterval (1 ms when polled)
    Append(bytes, {7, 5, address, std::uint8_t(interrupt ? 3 : 2), Low(kPacketSize), High(kPacketSize),
                   std::uint8_t(interrupt ? 1 : 0)});
}

} // namespace

QByteArray ControllerDescriptors(const ControllerIdentity &identity)
{
    QByteArray bytes;
    // Device: USB 2.0, class given by the interface, control packets of 8 bytes, bcdDevice 1.00, no
    // string descriptors, one configuration.
    Append(bytes, {18, 1, 0x00, 0x02, 0, 0, 0, 8, Low(identity.vendor), High(identity.vendor), Low(identity.product),
                   High(identity.product), 0x00, 0x01, 0, 0, 0, 1});
    // Configuration 1 of 32 bytes with one interface, bus powered, 100 mA.
    Append(bytes, {9, 2, 9 + 9 + 7 + 7, 0, 1, 1, 0, 0x80, 50});
    // Interface 0, two endpoints, vendor-specific class.
    Append(bytes, {9, 4, 0, 0, 2, 0xFF, 0, 0, 0});
    AppendEndpoint(bytes, kOutEndpoint, identity.endpoints);
    AppendEndpoint(bytes, kInEndpoint, identity.endpoints);
    return bytes;
}

} // namespace pelu::emulator
