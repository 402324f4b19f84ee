/*
 * Converts an owner and a group to and from the bytes of a key-table entry, replacing out-of-range
 * values on reading, except that HeldRecordOf passes the group byte on as stored.
 */
#include "keyslotbytes.h"

#include "devicetext.h"

#include <algorithm>

namespace pelu {

namespace {

constexpr int kGroupAt = kOwnerEntrySize - 1;

} // namespace

OwnerEntry OwnerEntryOf(const QString &owner, std::uint8_t group)
{
    // Zeroed first, so the bytes between a short owner and the group byte go out as 0.
    OwnerEntry entry{};
    const QByteArray characters = EncodeDeviceText(owner, kMaxOwnerLength);
    entry[0] = static_cast<std::uint8_t>(characters.size());
    std::copy(characters.begin(), characters.end(), entry.begin() + 1);
    entry[kGroupAt] = group;
    return entry;
}

QString OwnerOfEntry(const OwnerEntry &entry)
{
    const int length = entry[0];
    // A length of 31 would already take in the group byte, so a bad length drops the owner instead
    // of cutting it.
    return length >= 1 && length <= kMaxOwnerLength ? DecodeDeviceText(entry.data() + 1, length) : QString();
}

std::uint8_t GroupOfEntry(const OwnerEntry &entry)
{
    return GroupAsListed(entry[kGroupAt]);
}

std::uint8_t GroupAsListed(std::uint8_t group)
{
    return group <= kMaxGroup ? group : std::uint8_t(0);
}

DeviceKeyRecord KeyRecordOf(const KeySlotBytes &slot)
{
    return {KeyIdFromBytes(slot.key), GroupOfEntry(slot.entry), OwnerOfEntry(slot.entry)};
}

DeviceKeyRecord HeldRecordOf(const KeySlotBytes &slot)
{
    return {KeyIdFromBytes(slot.key), slot.entry[kGroupAt], OwnerOfEntry(slot.entry)};
}

} // namespace pelu
