#pragma once

#include "devicekeyrecord.h"

#include <optional>
#include <vector>

namespace pelu {

// The device's key table as a key list fills it: slot n holds row n of the list, the slots after the
// last row are blank, and rows after the 512th are not written.
class KeyTableImage
{
public:
    // Takes the rows that fit the table; the others are left out (see takeRowsPastTheTable).
    explicit KeyTableImage(std::vector<DeviceKeyRecord> rows);

    // The one place where a key list is cut to the device's 512 slots: moves the rows after the
    // 512th out of rows, in list order.
    static std::vector<DeviceKeyRecord> takeRowsPastTheTable(std::vector<DeviceKeyRecord> &rows);

    // The rows that are written, in list order.
    const std::vector<DeviceKeyRecord> &rows() const { return m_rows; }
    // The first row (from 0) whose key text fails IsValidKeyId; nothing when all are keys.
    [[nodiscard]] std::optional<int> firstInvalidRow() const;
    // The eight slots of block 0..63; a blank slot has an empty KeyID.
    DeviceKeyBlock block(int block) const;
    // Slot 0..511 as a read of the device gives it back once it is written: a blank slot as the
    // empty-slot key, group 0 and no owner; the owner as the device's code page and entry keep it; a
    // group above 99 as 0.
    DeviceKeyRecord slotAsRead(int slot) const;

private:
    std::vector<DeviceKeyRecord> m_rows;
};

} // namespace pelu
