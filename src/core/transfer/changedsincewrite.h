#pragma once

#include "devicekeyrecord.h"
#include "fileidentity.h"
#include "records.h"
#include "writehistory.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <optional>
#include <vector>

namespace pelu {

class ConfigStore;

// The names of the configurations that differ now from what their last write, that a device took,
// put into it, kept between calls so that asking again costs little: the history is read again only
// when its file is another or changed, and a configuration's fingerprints are made again only when
// its settings or the key rows a write takes of it changed.
class ChangedSinceWrite
{
public:
    // The names for the store as it is now.
    const QSet<QString> &of(ConfigStore &store);
    // The next call reads the history again whatever its file's identity (after a write of ours, whose
    // line may share the file's last time and size with a line before it on a coarse file system).
    void forgetHistory() { m_history.reset(); }

private:
    // A written configuration as the store held it when its fingerprints were made.
    struct Fingerprinted
    {
        ConfigurationRecord settings;      // only what a write takes of them
        std::vector<DeviceKeyRecord> rows; // the rows a write takes, in the key list's order
        std::optional<WriteDigests> digests;
        bool inStore = false; // during a pass: a configuration of the store has this name
    };
    struct HistoryRead
    {
        QString path;
        std::optional<FileIdentity> identity; // nothing for a missing file
        QHash<QString, WriteDigests> written; // LastWrittenDigests
    };
    // The store's tables by their revisions and the key list's order: the same again means the same rows.
    struct TablesSeen
    {
        quint64 settings = 0;
        quint64 keys = 0;
        QString keyOrder;
        bool operator==(const TablesSeen &) const = default;
    };

    // Whether the history read is other than the one the names were found for.
    bool followHistory(const QString &path);
    // Brings the fingerprints of the written configurations to the store's rows.
    void followStore(ConfigStore &store);

    std::optional<HistoryRead> m_history;
    std::optional<TablesSeen> m_tables;
    QHash<QString, Fingerprinted> m_configurations;
    QSet<QString> m_changed;
};

} // namespace pelu
