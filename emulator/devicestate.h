#pragma once

#include "devicekeyrecord.h"
#include "keyid.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

namespace pelu::emulator {

inline constexpr KeyBytes kNoKey{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
inline constexpr int kMasterCount = 3;

// One slot of the device's key table; the owner as its bytes in the device's code page.
struct DeviceSlot
{
    KeyBytes key = kNoKey;
    QByteArray owner;
    std::uint8_t group = 0;
    bool isBlank() const { return key == kNoKey && owner.isEmpty() && group == 0; }
};

// What the device keeps in its memory between power-ups. Texts are in the device's code page.
struct DeviceState
{
    QByteArray model = "PELU-20USB";
    std::uint16_t capacity = kKeyTableSlots;
    std::uint8_t versionMajor = 1;
    std::uint8_t versionMinor = 5;
    QByteArray identification;
    // The password is kept only as a salted SHA-256; an empty hash means no password.
    QByteArray passwordSalt;
    QByteArray passwordHash;
    std::array<KeyBytes, kMasterCount> masters{kNoKey, kNoKey, kNoKey};
    std::uint8_t mode = 255;
    std::uint32_t onTime = 0;
    std::uint32_t minOffTime = 0;
    std::array<DeviceSlot, kKeyTableSlots> keyTable{};

    bool hasPassword() const { return !passwordHash.isEmpty(); }
    bool hasMasters() const;
    void setPassword(const QByteArray &password);
    bool passwordMatches(const QByteArray &password) const;
};

// A text the device keeps, as bytes of its code page, in Unicode.
QString DeviceText(const QByteArray &bytes);

} // namespace pelu::emulator
