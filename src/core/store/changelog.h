#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <span>
#include <vector>

namespace pelu {

class ConfigStore;

// The permanent change log of the store in data/Istorija_promena.txt: the changes a session made,
// each with the moment it was made and the command that made it, appended once a save has written
// the store files, one line a change. It is only ever appended to (and synced); at
// kChangeLogRotateBytes it is renamed to Istorija_promena.1.txt (the older ones to .2 and .3, the
// oldest dropped) and a new one begun. It holds configurations, keys, groups and owners, and never a
// password.
inline constexpr qint64 kChangeLogRotateBytes = qint64(64) * 1024 * 1024;
inline constexpr int kChangeLogGenerations = 3;

// The key rows and configuration names of a store, as a change log compares them.
struct StoreRows
{
    struct Key
    {
        QString configuration;
        QString keyId;
        std::optional<int> group;
        QString owner;
    };
    QStringList configurations;
    std::vector<Key> keys;
};
StoreRows StoreRowsOf(ConfigStore &store);
// The rows of a store file; nothing (the reason in error) when it cannot be read; an empty store
// for a file that is not there.
std::optional<StoreRows> ReadStoreRows(const QString &storeFile, QString *error);

// One change of the store.
struct StoreChange
{
    enum Kind {
        KeyAdded,
        KeyRemoved, // from one configuration; others still hold the key
        KeyRevoked, // from the last configurations that held it
        KeyChanged, // another group or owner
        ConfigurationAdded,
        ConfigurationDeleted,
        ConfigurationRenamed,
    };
    Kind kind = KeyAdded;
    QString configuration{}; // its name now (for a deleted one, its last name)
    QString keyId{};
    std::optional<int> groupBefore{};
    QString ownerBefore{};
    std::optional<int> groupAfter{};
    QString ownerAfter{};
    QString configurationBefore{}; // for a rename, the old name
    bool operator==(const StoreChange &) const = default;
};

// The changes from one store to the other: a configuration gone and one come with the same keys is a
// rename; keys are told apart by configuration and identifier (letter case ignored).
std::vector<StoreChange> ChangesBetween(const StoreRows &before, const StoreRows &after);

// A change's line as the log keeps it, but for its time and who made it: its fields from its kind on,
// the label of what made it last ("uvoz iz datoteke Ulaz.puc", "povlacenje kljuca"; empty for a
// plain edit), and the line's end. Made when the change is made, so that a save only puts lines
// together.
QByteArray ChangeLineTail(const StoreChange &change, const QString &label);
// A change to append: the moment it was made (milliseconds since the epoch) and its line's tail.
struct EncodedChange
{
    qint64 at = 0;
    QByteArray tail;
};

// A line of the change log as read.
struct ChangeLogEntry
{
    QDateTime at;
    QString who;   // user@host
    QString label; // empty in lines written before labels were kept
    StoreChange change;
};

// "user@host" of this process: the system user (also the one that sudo ran for) and the host.
QString CurrentUserAndHost();

QString ChangeLogPath(const QString &dataFolder);
// The log's files, oldest first.
QStringList ChangeLogFiles(const QString &dataFolder);

// Appends the changes, each with its moment and who made them, syncs the file, and rotates it when
// it has grown past the limit. The file is the user's only (0600). Returns the reason of a failure,
// empty on success.
[[nodiscard]] QString AppendChangeLog(const QString &dataFolder, std::span<const EncodedChange> changes,
                                      const QString &who);
// The same for changes all made at one moment without a label.
[[nodiscard]] QString AppendChangeLog(const QString &dataFolder, const std::vector<StoreChange> &changes,
                                      const QDateTime &at, const QString &who);

// The text of a change's kind in the log ("dodat", "povucen", "konfiguracija obrisana", ...).
QString ChangeKindText(StoreChange::Kind kind);

// Lines of the log files (oldest first) that name the key or a configuration (configuration lines
// are kept for the trail to follow a rename or a delete), and how many lines of them could not be
// read. error: a file that exists but cannot be opened.
struct ChangeLogRead
{
    std::vector<ChangeLogEntry> entries;
    int damagedLines = 0;
    QString error;
};
ChangeLogRead ReadChangeLogOfKey(const QString &dataFolder, const QString &keyId);

// The warning after a save whose change log could not be written.
QString ChangeLogFailureText(const QString &reason);

} // namespace pelu
