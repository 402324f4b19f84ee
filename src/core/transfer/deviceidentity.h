#pragma once

#include "writehistory.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace pelu {

// A sign that the device at the cable may not be the one a write is meant for: the preview's first
// line and the question the user answers before the write.
struct DeviceIdentityDoubt
{
    QString previewLine;
    QString question;
    bool operator==(const DeviceIdentityDoubt &) const = default;
};

// What a write expects of the device it goes into.
struct DeviceExpectation
{
    // For a write of a configuration: the names of the store's other configurations, and whether the
    // configuration the device last took counts (not for a restore).
    QStringList otherConfigurations = {};
    bool lastConfigurationCounts = true;
    // For a restore from an image: the identification of the device the image was taken of.
    QString snapshotIdentification = {};
};

// What the write of source into the device of this identification should be asked about, first
// found first: the newest line of the history (oldest first) in which this device took a whole
// configuration (not a file written back) names another one; the device carries the name of another
// configuration of the store; a snapshot is written into another device than it was taken of. A device
// without an identification cannot be told apart and is not asked about. Nothing when there is no
// doubt.
std::optional<DeviceIdentityDoubt> DoubtAboutDevice(const QString &identification, const QString &source,
                                                    const DeviceExpectation &expected,
                                                    const std::vector<WriteHistoryEntry> &history);

} // namespace pelu
