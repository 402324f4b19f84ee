#pragma once

#include "devicekeyrecord.h"
#include "keyid.h"

#include <array>
#include <cstdint>

namespace pelu {

// An owner entry of the key table: a length byte, 30 characters and the group byte.
inline constexpr int kOwnerEntrySize = 32;
using OwnerEntry = std::array<std::uint8_t, kOwnerEntrySize>;

// One key-table slot exactly as the device answers it, whatever its bytes hold: a key with a wrong
// check byte, a group above 99, a length byte past 30 or an owner left in a blank slot.
struct KeySlotBytes
{
    KeyBytes key{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    OwnerEntry entry{};
    bool operator==(const KeySlotBytes &) const = default;
};

using KeySlotBytesBlock = std::array<KeySlotBytes, kSlotsPerBlock>;

// The entry a write sends for an owner and a group: the owner in the device's code page, cut to 30.
OwnerEntry OwnerEntryOf(const QString &owner, std::uint8_t group);

// The owner and the group as the program lists them: a length outside 1..30 is no owner, a group
// above 99 is 0.
QString OwnerOfEntry(const OwnerEntry &entry);
std::uint8_t GroupOfEntry(const OwnerEntry &entry);
std::uint8_t GroupAsListed(std::uint8_t group);

// The slot as the program lists it.
DeviceKeyRecord KeyRecordOf(const KeySlotBytes &slot);
// The slot as the device holds it: the same, but the group byte as it is.
DeviceKeyRecord HeldRecordOf(const KeySlotBytes &slot);

} // namespace pelu
