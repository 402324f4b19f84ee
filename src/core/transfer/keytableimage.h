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
    explicit KeyTableImage(std::vector<DeviceKeyRecord> rows);

    // The rows that are written, in list order.
    const std::vector<DeviceKeyRecord> &rows() const { return m_rows; }
    // The first row (from 0) whose key text fails IsValidKeyId; nothing when all are keys.
    [[nodiscard]] std::optional<int> firstInvalidRow() const;
    // The eight slots of block 0..63; a blank slot has an empty KeyID.
    DeviceKeyBlock block(int block) const;

private:
    std::vector<DeviceKeyRecord> m_rows;
};

} // namespace pelu
