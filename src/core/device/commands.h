#pragma once

#include "devicekeyrecord.h"
#include "devicelink.h"

#include <QString>
#include <cstdint>

namespace pelu {

// The device's command routines, each over the link it is given. Each returns a success flag, writes
// its out-parameters only on success and shows its own messages. RequestAccess, AccessGranted and
// LoginWithPassword open and close the link's pipes themselves (RequestAccess shows the link's
// password prompt when the device asks for its password); the others use the pipes that the caller
// opened.

// Access state byte of the device: 0 wants its password, 1 wants a master key, 2 and above open.
enum AccessState : std::uint8_t { AccessWantsPassword = 0, AccessWantsMasterKey = 1, AccessOpen = 2 };

bool RequestAccess(DeviceLink &link);
bool AccessGranted(DeviceLink &link);
bool LoginWithPassword(DeviceLink &link, const QString &password);

bool ReadModel(DeviceLink &link, QString &model);
bool CheckModel(DeviceLink &link, const QString &expectedModel);
bool ReadVersion(DeviceLink &link, QString &version);
bool ReadMaxKeys(DeviceLink &link, int &capacity);
bool ReadIdentification(DeviceLink &link, QString &identification);
bool WriteIdentification(DeviceLink &link, const QString &identification);
// 48 hexadecimal digits: master 3, master 2, master 1, each as CRC, serial and family digits.
bool ReadMasters(DeviceLink &link, QString &masters);
// Key identifier texts, validated by the caller; an unset master is the empty-slot key.
bool WriteMasters(DeviceLink &link, const QString &master1, const QString &master2, const QString &master3);
bool WritePassword(DeviceLink &link, const QString &password);
bool ReadSettings(DeviceLink &link, int &mode, int &onTime, int &minOffTime);
bool WriteSettings(DeviceLink &link, int mode, int onTime, int minOffTime);
// Fills the KeyID of the 8 records of block 0..63.
bool ReadKeyBlock(DeviceLink &link, std::uint16_t block, DeviceKeyBlock &records);
// Fills Group and Owner of records 2(pair mod 4) and 2(pair mod 4)+1 of the block that holds pair 0..255.
bool ReadOwnerBlock(DeviceLink &link, std::uint16_t pair, DeviceKeyBlock &records);

} // namespace pelu
