#pragma once

#include "devicekeyrecord.h"

#include <QString>
#include <cstdint>
#include <functional>

namespace pelu {

// The device's command routines. Each returns a success flag, writes its out-parameters only on
// success and shows its own messages. RequestAccess, AccessGranted and LoginWithPassword open and
// close the pipes themselves; the others use the pipes that the caller opened.

// Opens the password prompt; filled in by the connection window. RequestAccess calls it without
// waiting when the device asks for its password.
void setPasswordPromptHook(std::function<void()> hook);

// Access state byte of the device: 0 wants its password, 1 wants a master key, 2 and above open.
enum AccessState : std::uint8_t { AccessWantsPassword = 0, AccessWantsMasterKey = 1, AccessOpen = 2 };

bool RequestAccess();
bool AccessGranted();
bool LoginWithPassword(const QString &password);

bool ReadModel(QString &model);
bool CheckModel(const QString &expectedModel);
bool ReadVersion(QString &version);
bool ReadMaxKeys(int &capacity);
bool ReadIdentification(QString &identification);
bool WriteIdentification(const QString &identification);
// 48 hexadecimal digits: master 3, master 2, master 1, each as CRC, serial and family digits.
bool ReadMasters(QString &masters);
// Key identifier texts, validated by the caller; an unset master is the empty-slot key.
bool WriteMasters(const QString &master1, const QString &master2, const QString &master3);
bool WritePassword(const QString &password);
bool ReadSettings(int &mode, int &onTime, int &minOffTime);
bool WriteSettings(int mode, int onTime, int minOffTime);
// Fills the KeyID of the 8 records of block 0..63.
bool ReadKeyBlock(std::uint16_t block, DeviceKeyBlock &records);
// Fills Group and Owner of records 2(pair mod 4) and 2(pair mod 4)+1 of the block that holds pair 0..255.
bool ReadOwnerBlock(std::uint16_t pair, DeviceKeyBlock &records);

} // namespace pelu
