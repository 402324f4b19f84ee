#pragma once

#include "devicesummary.h"
#include "devicewrite.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <optional>
#include <vector>

namespace pelu {

// How a write attempt ended, as its history line tells it.
struct WriteResult
{
    enum Kind {
        Verified,      // written and read back equal
        Written,       // written; a change that is not read back (identification, password, masters)
        Differs,       // written, but the device does not hold what was sent
        Unverified,    // written, but the device could not be read back
        FailedAtFrame, // stopped by the device or the cable at a frame of the write
        FailedBefore,  // stopped before anything was written (a check, the snapshot)
        Cancelled,     // stopped by the user before anything was written
        Compared,      // the device read and compared with the configuration; nothing written
    };
    Kind kind = FailedBefore;
    int frame = 0; // for FailedAtFrame: the frame of the write that failed, from 1
    // For FailedBefore: what stopped it, when the line names it ("lozinka"); empty otherwise.
    QString reason = {};

    // The text of the history line ("provereno", "neuspelo na okviru 37", "neuspelo pre upisa (lozinka)", ...).
    QString text() const;
    [[nodiscard]] static std::optional<WriteResult> fromText(const QString &text);
    // Whether the device took the whole of it.
    bool deviceHoldsIt() const { return kind == Verified || kind == Written; }
    bool operator==(const WriteResult &) const = default;
};

// One write attempt into a device. Secrets (a password, master keys) are never part of it.
struct WriteHistoryEntry
{
    QDateTime at;
    QString identification;
    QString model;
    QString version;
    QString source;       // the configuration's name, or the file written back
    QString written;      // what was written, as the user reads it ("podesavanja i kljucevi", "lozinka", ...)
    QString snapshotFile; // the snapshot's file name in the devices' folder; empty when none was made
    WriteResult result;
    // Fingerprints of the settings and the key table written; empty for a part not written.
    QString settingsDigest;
    QString keysDigest;
    bool operator==(const WriteHistoryEntry &) const = default;
};

// The history file as read: its lines in file order (oldest first), and how many lines could not be
// read. error is set when the file exists but cannot be opened.
struct WriteHistory
{
    std::vector<WriteHistoryEntry> entries;
    int damagedLines = 0;
    QString error;
};

// The file of the history in the devices' folder.
QString WriteHistoryPath(const QString &devicesFolder);

// Reads the history; a missing file is an empty history. A line that is no history line (cut short,
// edited, not UTF-8) is counted as damaged and skipped; the lines around it are read.
WriteHistory ReadWriteHistory(const QString &filePath);

// Adds a line at the end of the history, replacing the file atomically with its old bytes kept as
// they were (a damaged history loses nothing); makes the folder when it is missing. Returns the
// reason of a failure, empty on success.
[[nodiscard]] QString AppendWriteHistory(const QString &filePath, const WriteHistoryEntry &entry);

// Adds the line; when that fails, returns the warning that names the reason (the write itself is not
// undone by it), else nothing. So do the two below.
[[nodiscard]] QString RecordInWriteHistory(const QString &devicesFolder, const WriteHistoryEntry &entry);

// Adds the line of a change written by a single command (identification, password, master keys) into
// the device the summary describes: what was written without its secret, and whether the device took
// it.
[[nodiscard]] QString RecordDeviceChange(const QString &devicesFolder, const DeviceSummary &device,
                                         const QString &written, bool done);

// Adds the line of a write or restore of source refused before anything was read or written (a device
// that did not take its password), naming the reason.
[[nodiscard]] QString RecordRefusedWrite(const QString &devicesFolder, const DeviceSummary &device,
                                         const QString &source, const QString &written, const QString &reason);

// Fingerprints of the parts of a configuration as a write sends them (the key table slot by slot, 512
// slots); empty for a part not chosen.
struct WriteDigests
{
    QString settings;
    QString keys;
};
WriteDigests DigestsOfWrite(const ConfigurationToWrite &configuration, WriteParts parts);

// What the last writes that a device took put into it, by the configuration's name: per part, the
// fingerprint of the newest such write of that part (empty for a part never written so). A
// configuration without such a write is not in it.
QHash<QString, WriteDigests> LastWrittenDigests(const std::vector<WriteHistoryEntry> &history);

// Whether a configuration whose fingerprints are now differs from what was written of it; a part
// never written does not count.
bool DiffersFromWritten(const WriteDigests &written, const WriteDigests &now);

// Whether the configuration of this name differs now from what its last write, that the device took,
// put into a device (see LastWrittenDigests). Nothing when the history holds no such write of it.
std::optional<bool> ChangedSinceLastWrite(const std::vector<WriteHistoryEntry> &history, const QString &name,
                                          const ConfigurationToWrite &now);

} // namespace pelu
