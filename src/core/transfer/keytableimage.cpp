/*
 * Keeps a key list cut to the size of the device's table and gives it out by block for a write, or
 * by slot as a later read would show it. Row n is slot n throughout.
 */
#include "keytableimage.h"

#include "devicetext.h"
#include "keyid.h"

namespace pelu {

KeyTableImage::KeyTableImage(std::vector<DeviceKeyRecord> rows) : m_rows(std::move(rows))
{
    takeRowsPastTheTable(m_rows);
}

std::vector<DeviceKeyRecord> KeyTableImage::takeRowsPastTheTable(std::vector<DeviceKeyRecord> &rows)
{
    std::vector<DeviceKeyRecord> past;
    if (rows.size() > std::size_t(kKeyTableSlots)) {
        // Of 515 rows, 3 are moved out and 512 stay; the resize drops the emptied ones.
        past.assign(std::make_move_iterator(rows.begin() + kKeyTableSlots), std::make_move_iterator(rows.end()));
        rows.resize(kKeyTableSlots);
    }
    return past;
}

std::optional<int> KeyTableImage::firstInvalidRow() const
{
    for (std::size_t row = 0; row < m_rows.size(); ++row) {
        if (!IsValidKeyId(m_rows[row].KeyID))
            return int(row);
    }
    return std::nullopt;
}

DeviceKeyBlock KeyTableImage::block(int block) const
{
    DeviceKeyBlock records;
    for (int i = 0; i < kSlotsPerBlock; ++i) {
        // Slot 5 of block 3 is row 29. With 20 rows, block 2 holds rows 16 to 19 and then four
        // blank slots.
        const std::size_t row = std::size_t(block) * kSlotsPerBlock + i;
        if (row < m_rows.size())
            records[i] = m_rows[row];
    }
    return records;
}

DeviceKeyRecord KeyTableImage::slotAsRead(int slot) const
{
    const std::optional<KeyBytes> bytes =
        std::size_t(slot) < m_rows.size() ? KeyIdToBytes(m_rows[slot].KeyID) : std::nullopt;
    // A text that is no key and one that spells the empty-slot key both read back as blank,
    // without the row's group and owner.
    if (!bytes || KeyIdFromBytes(*bytes) == kEmptySlotKey)
        return {kEmptySlotKey.toString(), 0, {}};
    const DeviceKeyRecord &row = m_rows[slot];
    const QByteArray owner = EncodeDeviceText(row.Owner, kMaxOwnerLength);
    return {KeyIdFromBytes(*bytes), row.Group <= kMaxGroup ? row.Group : std::uint8_t(0),
            DecodeDeviceText(reinterpret_cast<const std::uint8_t *>(owner.constData()), int(owner.size()))};
}

} // namespace pelu
