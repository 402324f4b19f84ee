/*
 * Holds the key table from a key list or from a device's exact bytes, and turns it into frames,
 * slot bytes or listed rows. An image keeps its bytes beside the rows derived from them, and a
 * filled m_exactSlots is what sends the methods down the byte path.
 */
#include "keytableimage.h"

#include "devicetext.h"
#include "keyid.h"

namespace pelu {

KeyTableImage::KeyTableImage(std::vector<DeviceKeyRecord> rows) : m_rows(std::move(rows))
{
    // The rows cut off are dropped here; a caller who wants them must cut the list first.
    takeRowsPastTheTable(m_rows);
}

KeyTableImage KeyTableImage::exactly(std::vector<KeySlotBytes> tableSlots)
{
    // Pads a short image with blank entries and cuts a long one, so exact() holds even for an
    // empty input.
    tableSlots.resize(kKeyTableSlots);
    std::vector<DeviceKeyRecord> rows;
    rows.reserve(tableSlots.size());
    for (const KeySlotBytes &slot : tableSlots)
        rows.push_back(KeyRecordOf(slot));
    KeyTableImage image(std::move(rows));
    image.m_exactSlots = std::move(tableSlots);
    return image;
}

std::vector<DeviceKeyRecord> KeyTableImage::takeRowsPastTheTable(std::vector<DeviceKeyRecord> &rows)
{
    std::vector<DeviceKeyRecord> past;
    if (rows.size() > std::size_t(kKeyTableSlots)) {
        // Of 600 rows, the last 88 are moved out, and the resize then drops their emptied places.
        past.assign(std::make_move_iterator(rows.begin() + kKeyTableSlots), std::make_move_iterator(rows.end()));
        rows.resize(kKeyTableSlots);
    }
    return past;
}

std::optional<int> KeyTableImage::firstInvalidRow() const
{
    if (exact())
        return std::nullopt;
    for (std::size_t row = 0; row < m_rows.size(); ++row) {
        if (!IsValidKeyId(m_rows[row].KeyID))
            return int(row);
    }
    return std::nullopt;
}

std::vector<int> KeyTableImage::slotsWithInvalidKeys() const
{
    std::vector<int> tableSlots;
    if (!exact())
        return tableSlots;
    for (int slot = 0; slot < kKeyTableSlots; ++slot) {
        const QString &key = m_rows[std::size_t(slot)].KeyID;
        if (key != kEmptySlotKey && !IsValidKeyId(key))
            tableSlots.push_back(slot);
    }
    return tableSlots;
}

std::optional<std::array<Frame, kKeyTableFramesPerBlock>> KeyTableImage::blockFrames(int block) const
{
    // With 512 slots in 64 blocks, block 3 starts at slot 24.
    const std::size_t first = std::size_t(block) * kSlotsPerBlock;
    if (exact()) {
        KeySlotBytesBlock tableSlots;
        std::copy_n(m_exactSlots.begin() + qsizetype(first), kSlotsPerBlock, tableSlots.begin());
        return KeyTableExactBlockFrames(static_cast<std::uint16_t>(block), tableSlots);
    }
    DeviceKeyBlock records;
    for (int i = 0; i < kSlotsPerBlock; ++i) {
        // Slots past the list keep a default record: ten rows give block 1 two rows and six
        // defaults.
        if (first + i < m_rows.size())
            records[i] = m_rows[first + i];
    }
    return KeyTableBlockFrames(static_cast<std::uint16_t>(block), records);
}

KeySlotBytes KeyTableImage::bytesOf(int slot) const
{
    if (exact())
        return exactSlot(slot);
    const std::optional<KeyBytes> bytes =
        std::size_t(slot) < m_rows.size() ? KeyIdToBytes(m_rows[slot].KeyID) : std::nullopt;
    // A blank or unreadable key blanks the whole slot, so its owner and group are dropped with it.
    if (!bytes || KeyIdFromBytes(*bytes) == kEmptySlotKey)
        return {};
    const DeviceKeyRecord &row = m_rows[slot];
    return {*bytes, OwnerEntryOf(row.Owner, row.Group)};
}

const DeviceKeyRecord *KeyTableImage::rowKeptAsItIs(int slot) const
{
    if (exact() || std::size_t(slot) >= m_rows.size())
        return nullptr;
    const DeviceKeyRecord &row = m_rows[std::size_t(slot)];
    const bool kept =
        IsKeyIdAsListed(row.KeyID) && row.KeyID != kEmptySlotKey && DeviceKeepsText(row.Owner, kMaxOwnerLength);
    return kept ? &row : nullptr;
}

DeviceKeyRecord KeyTableImage::slotAsRead(int slot) const
{
    // A kept row still has its group put through GroupAsListed: group 150 is listed as 0 here,
    // while slotAsHeld returns the row with 150.
    if (const DeviceKeyRecord *row = rowKeptAsItIs(slot))
        return {row->KeyID, GroupAsListed(row->Group), row->Owner};
    return KeyRecordOf(bytesOf(slot));
}

DeviceKeyRecord KeyTableImage::slotAsHeld(int slot) const
{
    if (const DeviceKeyRecord *row = rowKeptAsItIs(slot))
        return *row;
    return HeldRecordOf(bytesOf(slot));
}

} // namespace pelu
