// Reads arbitrary bytes as the devices' text files, the device register and the write history: each
// is read as far as it can be, what the register read writes back as a register that reads the same
// without a damaged line, a device noted as seen keeps the damaged file aside and leaves a clean
// register, and a line added to the history leaves every line there was as it was read.
#include "deviceregister.h"
#include "writehistory.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>

using namespace pelu;

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    require(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    require(file.write(bytes) == bytes.size());
}

void checkRegister(const QString &folder, const QByteArray &bytes)
{
    const QString path = DeviceRegisterPath(folder);
    writeFile(path, bytes);
    const DeviceRegisterFile read = ReadDeviceRegister(path);
    require(read.error.isEmpty());
    const QByteArray written = DeviceRegisterBytes(read.devices);
    writeFile(path, written);
    const DeviceRegisterFile again = ReadDeviceRegister(path);
    require(again.damagedLines == 0 && DeviceRegisterBytes(again.devices) == written);

    writeFile(path, bytes);
    const DeviceSummary device{QStringLiteral("PELU-20USB"), 512, QStringLiteral("1.5"), QStringLiteral("Ulaz")};
    const QDateTime at(QDate(2027, 1, 4), QTime(8, 0, 0));
    require(NoteDeviceSeen(folder, device, at).isEmpty());
    const DeviceRegisterFile noted = ReadDeviceRegister(path);
    require(noted.damagedLines == 0);
    require(std::any_of(noted.devices.begin(), noted.devices.end(), [&](const RegisteredDevice &entry) {
        return entry.identification == *device.identification && entry.lastSeen >= at;
    }));
    const bool keptAside = !QDir(folder).entryList({QStringLiteral("Registar_uredjaja_ostecen_*")}).isEmpty();
    require(keptAside == (read.damagedLines > 0));
}

void checkHistory(const QString &folder, const QByteArray &bytes)
{
    const QString path = WriteHistoryPath(folder);
    writeFile(path, bytes);
    const WriteHistory before = ReadWriteHistory(path);
    require(before.error.isEmpty());
    WriteHistoryEntry entry;
    entry.at = QDateTime(QDate(2027, 1, 4), QTime(8, 0, 0));
    entry.identification = QStringLiteral("Ulaz");
    entry.source = QStringLiteral("Ulaz");
    entry.result = {WriteResult::Verified};
    require(AppendWriteHistory(path, entry).isEmpty());
    const WriteHistory after = ReadWriteHistory(path);
    require(after.damagedLines == before.damagedLines && after.entries.size() == before.entries.size() + 1);
    require(std::equal(before.entries.begin(), before.entries.end(), after.entries.begin()));
    require(after.entries.back() == entry);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QTemporaryDir folder;
    require(folder.isValid());
    checkRegister(folder.path(), bytes);
    checkHistory(folder.path(), bytes);
    return 0;
}
