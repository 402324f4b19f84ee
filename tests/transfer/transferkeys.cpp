/*
 * Makes the key identifiers, list rows and device slots that the transfer tests share. An
 * identifier is built as eight bytes with its CRC last and then turned into text. putSlot takes
 * such text back to bytes for the emulated device, and slotRecord goes the other way, so a test
 * can compare a slot with a whole record.
 */
#include "transferkeys.h"

#include "devicetext.h"
#include "keyid.h"

#include <ostream>

namespace pelu::test {

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray result;
    for (int value : values)
        result.append(static_cast<char>(value));
    return result;
}

QString validKey(int n)
{
    // The number goes in low byte first: 300 gives 01 2C 01. Only its low 16 bits count, so n and
    // n + 65536 make the same key.
    KeyBytes bytes{0x01, static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8), 0, 0, 0, 0, 0};
    bytes[7] = Crc8(bytes.data());
    return KeyIdFromBytes(bytes);
}

QString keyWithBadCrc(int n)
{
    KeyBytes bytes = *KeyIdToBytes(validKey(n));
    // Adding one always gives a different byte, even at FF, which wraps to 00.
    ++bytes[7];
    return KeyIdFromBytes(bytes);
}

std::vector<DeviceKeyRecord> keyRows(int count)
{
    std::vector<DeviceKeyRecord> rows;
    for (int n = 0; n < count; ++n)
        rows.push_back({validKey(n), static_cast<std::uint8_t>(n % 100), QStringLiteral("Vlasnik %1").arg(n)});
    return rows;
}

void putSlot(emulator::DeviceState &state, int slot, const QString &key, int group, const QByteArray &owner)
{
    emulator::DeviceSlot &entry = state.keyTable[slot];
    entry.key = *KeyIdToBytes(key);
    entry.group = static_cast<std::uint8_t>(group);
    entry.owner = owner;
}

DeviceKeyRecord slotRecord(const emulator::DeviceState &state, int slot)
{
    const emulator::DeviceSlot &entry = state.keyTable[slot];
    return {KeyIdFromBytes(entry.key), entry.group,
            DecodeDeviceText(reinterpret_cast<const std::uint8_t *>(entry.owner.constData()),
                             static_cast<int>(entry.owner.size()))};
}

} // namespace pelu::test

void pelu::PrintTo(const DeviceKeyRecord &record, std::ostream *os)
{
    *os << '{' << record.KeyID.toStdString() << ", " << int(record.Group) << ", " << record.Owner.toStdString() << '}';
}
