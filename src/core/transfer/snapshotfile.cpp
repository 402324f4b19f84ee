#include "snapshotfile.h"

#include "commanderror.h"
#include "configfile.h"
#include "configstore.h"
#include "configurationsource.h"
#include "datapacket.h"
#include "deviceimagefile.h"
#include "fileownership.h"
#include "portablefilename.h"
#include "recordtable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace pelu {

namespace {

const QString kDataType = QStringLiteral("DataType");
constexpr int kNameLength = 32;
constexpr int kMemoLength = 128;
constexpr int kIdentificationInName = 15;

// The name inside the file: the identification and the minute, within the name's 32 characters; the
// minute alone for a device without identification, so that the name does not begin with a blank.
QString configurationName(const QString &identification, const QDateTime &at)
{
    const QString device = identification.left(kIdentificationInName).trimmed();
    const QString minute = at.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    return (device.isEmpty() ? minute : device + u' ' + minute).left(kNameLength);
}

QString freePath(const QString &folder, const QString &fileName)
{
    const QString base = QFileInfo(fileName).completeBaseName();
    const QString suffix = QFileInfo(fileName).suffix();
    QString path = folder + u'/' + fileName;
    const auto taken = [](const QString &path) {
        return QFileInfo::exists(path) || QFileInfo::exists(DeviceImagePathBeside(path));
    };
    for (int n = 2; taken(path); ++n)
        path = folder + u'/' + base + u'_' + QString::number(n) + u'.' + suffix;
    return path;
}

} // namespace

QString DevicesFolder(const QString &exchangeFolder)
{
    return exchangeFolder + QStringLiteral("/Uredjaji");
}

QString SnapshotFileName(const QString &identification, const QDateTime &at)
{
    const QString device = identification.isEmpty() ? QStringLiteral("bez-identifikacije") : identification;
    return QStringLiteral("Uredjaj_") + portableFileName(device) + u'_' +
           at.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")) + QStringLiteral(".puc");
}

QString SaveSnapshot(const QString &folder, const DeviceReading &reading, const QDateTime &at)
{
    if (!makeFolder(folder, FolderAccess::OwnerOnly).isEmpty())
        throw CommandError(QStringLiteral("Neuspelo pravljenje direktorijuma: ") + QDir::toNativeSeparators(folder));
    const QString path = freePath(folder, SnapshotFileName(reading.identification, at));
    const QString imagePath = DeviceImagePathBeside(path);
    if (const QString failure = SaveDeviceImage(imagePath, reading); !failure.isEmpty())
        throw CommandError(QDir::toNativeSeparators(imagePath) + QStringLiteral(": ") + failure);
    try {
        SaveReading(path, reading, at, QStringLiteral("pre upisa"));
    } catch (const CommandError &) {
        QFile::remove(imagePath);
        throw;
    }
    return path;
}

void SaveReading(const QString &filePath, const DeviceReading &reading, const QDateTime &at, const QString &when)
{
    Table rows(QStringLiteral("cdsSnapshot"), ConfigStore::storeRowFields());
    rows.createDataSet();
    const QString name = configurationName(reading.identification, at);
    // The version stands last, so it is the first part lost when the text exceeds 128 characters.
    const QString memo = (QStringLiteral("Stanje uredjaja [") + reading.identification + QStringLiteral("] ") + when +
                          QStringLiteral(", ") + at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
                          QStringLiteral(", verzija ") + reading.version)
                             .left(kMemoLength);
    // The fixed data type marks the row as settings, which is what lets both kinds share the
    // table.
    RecordTable<ConfigurationRecord>(rows, {{kDataType, QStringLiteral("Settings")}})
        .append(ConfigurationRecord{name, memo, reading.model, reading.maxKeys, reading.mode, reading.onTime,
                                    reading.minOffTime});
    std::vector<KeyRecord> keys;
    for (const DeviceKeyRecord &slot : reading.keySlots) {
        // Empty slots are left out, so the file keeps the order of the keys but not their slot
        // numbers.
        if (slot.KeyID != kEmptySlotKey)
            keys.push_back({name, slot.KeyID, int(slot.Group), slot.Owner});
    }
    RecordTable<KeyRecord>(rows, {{kDataType, QStringLiteral("Keys")}}).append(keys);
    savePacketFile(rows, filePath);
}

FileConfiguration ReadConfigurationFile(const QString &filePath)
{
    Table rows(QStringLiteral("cdsRestore"), ConfigStore::storeRowFields());
    LoadConfigurationFile(rows, filePath);
    rows.setFilter(ConfigStore::settingsFilter());
    rows.setFiltered(true);
    if (rows.isEmpty())
        throw CommandError(ConfigurationFileLoadError(filePath));
    const ConfigurationRecord settings = RecordTable<ConfigurationRecord>(rows).at(0);
    const QString name = settings.DeviceConfigID.value_or(QString());
    rows.setFilter(ConfigStore::keysFilter());
    std::vector<KeyRecord> keys;
    for (KeyRecord &key : RecordTable<KeyRecord>(rows).rows()) {
        if (key.DeviceConfigID.value_or(QString()) == name)
            keys.push_back(std::move(key));
    }
    return {name, ConfigurationToWriteFrom(settings, keys), {}};
}

QString PackedFromFirstSlotText()
{
    return QStringLiteral("Snimak nema sliku uredjaja: kljucevi se upisuju redom od mesta 1, a ne na mesta na "
                          "kojima su bili.");
}

FileConfiguration ReadSnapshotToRestore(const QString &filePath)
{
    FileConfiguration file = ReadConfigurationFile(filePath);
    const QString imagePath = DeviceImagePathBeside(filePath);
    if (!QFileInfo::exists(imagePath)) {
        file.packedNote = PackedFromFirstSlotText();
        return file;
    }
    try {
        const DeviceReading image = LoadDeviceImage(imagePath);
        file.configuration = {
            image.model, image.mode, image.onTime, image.minOffTime, KeyTableImage::exactly(image.slotBytes), {}};
        file.identification = image.identification;
    } catch (const CommandError &error) {
        file.packedNote = error.message() + QStringLiteral(".\r") + PackedFromFirstSlotText();
    }
    return file;
}

} // namespace pelu
