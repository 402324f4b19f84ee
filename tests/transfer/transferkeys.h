#pragma once

#include "devicekeyrecord.h"
#include "devicestate.h"

#include <QByteArray>
#include <QString>
#include <initializer_list>
#include <iosfwd>
#include <vector>

namespace pelu::test {

// Bytes of a frame, written as numbers.
QByteArray bytes(std::initializer_list<int> values);

// A key identifier with a right CRC, one for each number: family 01, serial n.
QString validKey(int n);
// The same key with a CRC that does not match.
QString keyWithBadCrc(int n);

// Rows of a key list: key n, group n mod 100, owner "Vlasnik n".
std::vector<DeviceKeyRecord> keyRows(int count);

// Puts a key into a slot of the emulated device.
void putSlot(emulator::DeviceState &state, int slot, const QString &key, int group, const QByteArray &owner);

// What a slot of the emulated device holds, as the program would list it.
DeviceKeyRecord slotRecord(const emulator::DeviceState &state, int slot);

} // namespace pelu::test

namespace pelu {
// Readable failures: gtest prints a slot as its three fields.
void PrintTo(const DeviceKeyRecord &record, std::ostream *os);
} // namespace pelu
