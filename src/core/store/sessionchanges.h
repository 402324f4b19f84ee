#pragma once

#include "changelog.h"
#include "tableobserver.h"

#include <QString>
#include <array>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace pelu {

class Table;

// The changes of the configurations and their keys since the store was loaded or last saved, kept as
// they are made: each with its own moment and the label of the command that made it, so that a save
// appends to the change log what the session did, at a cost of the changes and not of the store. It
// learns them as the observer of the settings and key tables (behind the recovery journal's, which
// passes every change on), and a replay of the journal tells it the recovered ones again.
class SessionChanges
{
public:
    SessionChanges(Table &settings, Table &keys);
    ~SessionChanges();
    SessionChanges(const SessionChanges &) = delete;
    SessionChanges &operator=(const SessionChanges &) = delete;

    // What the table tells of its changes goes here; nothing for a table this does not follow.
    TableObserver *observerOf(const Table &table);

    // The label of the changes made from now on (the command making them); empty for none.
    void setLabel(const QString &label) { m_label = label; }
    const QString &label() const { return m_label; }
    // The moment given to the changes made from now on (milliseconds since the epoch), for changes
    // made again from the journal; nothing for the clock's.
    void setChangeMoment(std::optional<qint64> msecsSinceEpoch) { m_moment = msecsSinceEpoch; }
    // The moment of a change made now.
    qint64 changeMoment() const;

    bool isEmpty() const;
    // The session's changes in the order they were made, as the log tells them: an undone change is
    // gone, a key removed is revoked when no configuration holds it now.
    std::vector<LoggedChange> logged() const;
    // The store files hold them now (a save), or the tables were loaded again.
    void clear();

private:
    class Watch;
    struct Row
    {
        QString configuration;
        QString keyId; // key rows only
        std::optional<int> group;
        QString owner;
        bool operator==(const Row &) const = default;
    };
    using RowState = std::optional<Row>; // nothing: the row does not exist
    enum TableKind { Settings, Keys };
    struct RowChange
    {
        TableKind table;
        int rowId;
        qint64 at;
        QString label;
        RowState before;
        RowState after;
        qsizetype previousOfRow; // the row's change before this one, -1 for none
        bool undone = false;
    };

    void record(TableKind table, int rowId, RowState before, RowState after);
    // The row as the session last changed it; nothing when it did not.
    const RowChange *lastChangeOf(TableKind table, int rowId) const;
    // The row as a change found it: as the session left it, else as the table holds it.
    RowState stateBefore(TableKind table, int rowId) const;
    void undone(TableKind table, int rowId);
    void forgetRows(TableKind table);
    // Whether some key row the table holds now has one of these identifiers (upper case).
    QSet<QString> keysHeldNow(const QSet<QString> &keyIds) const;

    std::array<Table *, 2> m_tables;
    std::array<std::unique_ptr<Watch>, 2> m_watches;
    std::vector<RowChange> m_changes;
    std::array<std::unordered_map<int, qsizetype>, 2> m_lastChangeOfRow;
    QString m_label;
    std::optional<qint64> m_moment;
};

// The label of the changes made while it lives, the one before given back at its end.
class ChangeLabel
{
public:
    ChangeLabel(SessionChanges &changes, const QString &label) : m_changes(changes), m_before(changes.label())
    {
        changes.setLabel(label);
    }
    ~ChangeLabel() { m_changes.setLabel(m_before); }
    ChangeLabel(const ChangeLabel &) = delete;
    ChangeLabel &operator=(const ChangeLabel &) = delete;

private:
    SessionChanges &m_changes;
    QString m_before;
};

} // namespace pelu
