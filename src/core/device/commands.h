#pragma once

#include "devicekeyrecord.h"
#include "devicelink.h"
#include "keyslotbytes.h"

#include <QString>
#include <cstdint>

namespace pelu {

// The device's command routines, each over the link it is given. Each returns a success flag, writes
// its out-parameters only on success and tells its own messages through the link. RequestAccess, AccessGranted and
// LoginWithPassword open and close the link's pipes themselves (RequestAccess shows the link's
// password prompt when the device asks for its password); the others use the pipes that the caller
// opened.

// Access state byte of the device: 0 wants its password, 1 wants a master key, 2 and above open.
enum AccessState : std::uint8_t { AccessWantsPassword = 0, AccessWantsMasterKey = 1, AccessOpen = 2 };

[[nodiscard]] bool RequestAccess(DeviceLink &link);
[[nodiscard]] bool AccessGranted(DeviceLink &link);
[[nodiscard]] bool LoginWithPassword(DeviceLink &link, const QString &password);

[[nodiscard]] bool ReadModel(DeviceLink &link, QString &model);
[[nodiscard]] bool CheckModel(DeviceLink &link, const QString &expectedModel);
[[nodiscard]] bool ReadVersion(DeviceLink &link, QString &version);
[[nodiscard]] bool ReadMaxKeys(DeviceLink &link, int &capacity);
[[nodiscard]] bool ReadIdentification(DeviceLink &link, QString &identification);
[[nodiscard]] bool WriteIdentification(DeviceLink &link, const QString &identification);
// 48 hexadecimal digits: master 3, master 2, master 1, each as CRC, serial and family digits.
[[nodiscard]] bool ReadMasters(DeviceLink &link, QString &masters);
// Key identifier texts, validated by the caller; an unset master is the empty-slot key.
[[nodiscard]] bool WriteMasters(DeviceLink &link, const QString &master1, const QString &master2,
                                const QString &master3);
[[nodiscard]] bool WritePassword(DeviceLink &link, const QString &password);
[[nodiscard]] bool ReadSettings(DeviceLink &link, int &mode, int &onTime, int &minOffTime);
[[nodiscard]] bool WriteSettings(DeviceLink &link, int mode, int onTime, int minOffTime);
// Fills the key bytes of the 8 slots of block 0..63, as answered.
[[nodiscard]] bool ReadKeyBlockBytes(DeviceLink &link, std::uint16_t block, KeySlotBytesBlock &tableSlots);
// Fills the owner entries of slots 2(pair mod 4) and 2(pair mod 4)+1 of the block that holds pair 0..255, as
// answered.
[[nodiscard]] bool ReadOwnerEntries(DeviceLink &link, std::uint16_t pair, KeySlotBytesBlock &tableSlots);
// Fills the KeyID of the 8 records of block 0..63.
[[nodiscard]] bool ReadKeyBlock(DeviceLink &link, std::uint16_t block, DeviceKeyBlock &records);
// Fills Group and Owner of records 2(pair mod 4) and 2(pair mod 4)+1 of the block that holds pair 0..255.
[[nodiscard]] bool ReadOwnerBlock(DeviceLink &link, std::uint16_t pair, DeviceKeyBlock &records);

} // namespace pelu
