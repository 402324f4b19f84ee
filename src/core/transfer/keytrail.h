#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <vector>

namespace pelu {

class ConfigStore;

// One step of a key's trail.
struct TrailEvent
{
    QDateTime at;
    QString who; // user@host for a change of the store; the device for a write
    QString what;
    bool operator==(const TrailEvent &) const = default;
};

// A key's whole trail, oldest first: its changes in the store (when they were saved, by whom), the
// writes of its configurations into devices (written into one, verified or not; written again
// without it), and where it is now: the configurations that hold it and the devices whose last
// verified write put it in. damagedLines counts the lines of the change log and the history that
// could not be read.
struct KeyTrail
{
    std::vector<TrailEvent> events;
    int damagedLines = 0;
    QStringList errors;
};

KeyTrail TrailOfKey(ConfigStore &store, const QString &keyId);

} // namespace pelu
