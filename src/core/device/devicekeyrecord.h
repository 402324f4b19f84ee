#pragma once

#include <QString>
#include <QStringView>
#include <array>
#include <cstdint>

namespace pelu {

// The device's key table: 512 slots in 64 blocks of 8.
inline constexpr int kKeyTableBlocks = 64;
inline constexpr int kSlotsPerBlock = 8;
inline constexpr int kKeyTableSlots = kKeyTableBlocks * kSlotsPerBlock;
// An owner entry holds at most this many characters; groups run from 0 to kMaxGroup.
inline constexpr int kMaxOwnerLength = 30;
inline constexpr int kMaxGroup = 99;

// A slot or master without a key: all eight bytes 0xFF.
inline constexpr QStringView kEmptySlotKey = u"FF-FFFFFFFFFFFF-FF";

// One key-table slot as the program holds it.
struct DeviceKeyRecord
{
    QString KeyID;
    std::uint8_t Group = 0;
    QString Owner;
    bool operator==(const DeviceKeyRecord &other) const = default;
};

using DeviceKeyBlock = std::array<DeviceKeyRecord, kSlotsPerBlock>;

} // namespace pelu
