// Reads arbitrary bytes as a device image file: the reader either refuses them with its message or
// gives back all 512 slots, and what it gave saves and reads back the same.
#include "commanderror.h"
#include "deviceimagefile.h"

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("uredjaj.slika"));
    QFile file(path);
    require(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(reinterpret_cast<const char *>(data), qint64(size));
    file.close();
    try {
        const DeviceReading reading = LoadDeviceImage(path);
        require(reading.slotBytes.size() == std::size_t(kKeyTableSlots));
        require(reading.keySlots.size() == std::size_t(kKeyTableSlots));
        require(SaveDeviceImage(path, reading).isEmpty());
        const DeviceReading again = LoadDeviceImage(path);
        require(again.slotBytes == reading.slotBytes && again.identification == reading.identification &&
                again.model == reading.model && again.version == reading.version && again.mode == reading.mode &&
                again.onTime == reading.onTime && again.minOffTime == reading.minOffTime);
    } catch (const CommandError &) {
    }
    return 0;
}
