#pragma once

#include "deviceread.h"
#include "devicewrite.h"

#include <QDateTime>
#include <QString>

namespace pelu {

// The devices' folder under the exchange folder, where the snapshots and the write history live.
QString DevicesFolder(const QString &exchangeFolder);

// "Uredjaj_<identification>_<yyyy-mm-dd_HH-mm-ss>.puc": the identification made portable, an empty one
// "bez-identifikacije".
QString SnapshotFileName(const QString &identification, const QDateTime &at);

// Saves what a read took from the device as a configuration file in the export's form (its settings
// row, then its keys in slot order), and beside it the device's exact image (deviceimagefile.h), in the
// folder, made when missing, under SnapshotFileName (with "_2", "_3", ... before the extension when
// that name is taken). The files are written atomically; no configuration file stays without its image.
// Returns the file's path; throws CommandError with the reason when the folder cannot be made or the
// file cannot be written.
QString SaveSnapshot(const QString &folder, const DeviceReading &reading, const QDateTime &at);
// The same file at the path, its description saying when it was read ("pre upisa" for a snapshot).
void SaveReading(const QString &filePath, const DeviceReading &reading, const QDateTime &at, const QString &when);

// The first configuration of a configuration file (a snapshot or any export) as a write takes it: its
// settings row and its keys in file order. Throws CommandError with the import's reading message when
// the file cannot be read or holds no configuration.
struct FileConfiguration
{
    QString name;
    ConfigurationToWrite configuration;
    // Why the keys go back packed from slot 1 (PackedFromFirstSlotText); empty when the device's exact
    // image is written back.
    QString packedNote;
    // The identification of the device the image was taken of; empty without an image.
    QString identification = {};
};
FileConfiguration ReadConfigurationFile(const QString &filePath);

// What a restore writes from a snapshot or an exported configuration: the exact image beside it when
// there is one, slot by slot with its settings as read; otherwise the file's configuration packed from
// slot 1, with the reason in packedNote (a damaged image is named there).
FileConfiguration ReadSnapshotToRestore(const QString &filePath);
QString PackedFromFirstSlotText();

} // namespace pelu
