#pragma once

#include "keyid.h"

#include <QString>
#include <array>
#include <variant>

namespace pelu {

inline constexpr int kMasterKeyCount = 3;

// The entry fields of the three master keys, master 1 first.
using MasterKeyFields = std::array<KeyIdParts, kMasterKeyCount>;
// The key identifier texts that go to the device, master 1 first.
using MasterKeyTexts = std::array<QString, kMasterKeyCount>;

// The fields for the 48 digits the device gives (master 3, 2, 1, each as CRC, serial and family
// digits); a blank master gives empty fields.
MasterKeyFields MasterKeyFieldsFromDigits(const QString &digits);

// Why the fields cannot be written, and which master (0 for master 1) is at fault.
struct MasterKeyFault
{
    enum Kind { Incomplete, NotAKey };
    Kind kind;
    int master;
    bool operator==(const MasterKeyFault &other) const = default;
};

// The texts to write, or the first fault: the fill test runs over all three masters before the key
// test. Three empty fields, and the all-zero identifier, are written as the blank master.
[[nodiscard]] std::variant<MasterKeyTexts, MasterKeyFault> MasterKeyTextsToWrite(const MasterKeyFields &fields);

// The message that tells the user of the fault.
QString MasterKeyFaultMessage(const MasterKeyFault &fault);

} // namespace pelu
