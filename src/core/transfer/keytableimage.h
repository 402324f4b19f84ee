#pragma once

#include "devicekeyrecord.h"
#include "devicelink.h"
#include "keyslotbytes.h"
#include "keytableframes.h"

#include <optional>
#include <vector>

namespace pelu {

// The device's key table as a write fills it. From a key list: slot n holds row n of the list, the
// slots after the last row are blank, and rows after the 512th are not written. From a device's exact
// image: every slot gets back the bytes it held, blank slots and gaps where they were.
class KeyTableImage
{
public:
    // Takes the rows that fit the table; the others are left out (see takeRowsPastTheTable).
    explicit KeyTableImage(std::vector<DeviceKeyRecord> rows);
    // The 512 slots of an image, as the device answered them.
    [[nodiscard]] static KeyTableImage exactly(std::vector<KeySlotBytes> tableSlots);

    // The one place where a key list is cut to the device's 512 slots: moves the rows after the
    // 512th out of rows, in list order.
    static std::vector<DeviceKeyRecord> takeRowsPastTheTable(std::vector<DeviceKeyRecord> &rows);

    // Whether the table comes from an exact image.
    bool exact() const { return !m_exactSlots.empty(); }
    // The rows that are written, in list order; of an image, its 512 slots as listed.
    const std::vector<DeviceKeyRecord> &rows() const { return m_rows; }
    // The first row (from 0) whose key text fails IsValidKeyId; nothing when all are keys, and for an
    // image, whose keys go back as they were.
    [[nodiscard]] std::optional<int> firstInvalidRow() const;
    // The slots (0..511) of an image that hold a key failing IsValidKeyId.
    std::vector<int> slotsWithInvalidKeys() const;
    // The ten frames of block 0..63; nothing when a row of the block holds no key of the key form.
    [[nodiscard]] std::optional<std::array<Frame, kKeyTableFramesPerBlock>> blockFrames(int block) const;
    // Slot 0..511 as a read of the device lists it once it is written: a blank slot as the empty-slot
    // key, group 0 and no owner; the owner as the device's code page and entry keep it; a group above
    // 99 as 0.
    DeviceKeyRecord slotAsRead(int slot) const;
    // The same with its group byte as the device holds it (see HeldRecordOf).
    DeviceKeyRecord slotAsHeld(int slot) const;
    // Slot 0..511 of an image, byte for byte.
    const KeySlotBytes &exactSlot(int slot) const { return m_exactSlots[std::size_t(slot)]; }

private:
    // The row of slot 0..511 when the device keeps its key and owner as they are (a key as listed,
    // not the blank one; an owner of the code page within 30), so that a read lists the row's own
    // texts; nothing for an image and for the other slots, which take the way through the bytes.
    const DeviceKeyRecord *rowKeptAsItIs(int slot) const;
    // Slot 0..511 as it goes to the device.
    KeySlotBytes bytesOf(int slot) const;

    std::vector<DeviceKeyRecord> m_rows;
    std::vector<KeySlotBytes> m_exactSlots;
};

} // namespace pelu
