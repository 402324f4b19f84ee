#pragma once

#include "changelog.h"
#include "tableobserver.h"
#include "textpool.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <array>
#include <deque>
#include <memory>
#include <optional>
#include <unordered_set>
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
    // The session's changes in the order they were made, as the log's lines tell them: an undone
    // change is gone, a key removed is revoked when no configuration held it after the step that
    // removed it.
    std::vector<EncodedChange> lines();
    // While deferred (a replay of many steps), the lines are made when it ends, with one look over
    // the key rows for every key removed instead of one for each step.
    void setDeferred(bool deferred);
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
    // A change is small, as a step may change a million rows: the rows' states lie in m_rows, the
    // steps' labels in m_labels, each given once.
    static constexpr qint32 NoRow = -1; // the row does not exist
    struct RowChange
    {
        TableKind table;
        int rowId;
        qint64 at;
        qint32 label;  // in m_labels
        qint32 before; // in m_rows
        qint32 after;
        qint32 previousOfRow; // the row's change before this one, -1 for none
        bool undone = false;
        // What the step found, for the lines made at a save: a key removed that another row still
        // held once the step was made (removed, not revoked), a key that only followed its
        // configuration's new name (no line).
        bool keyHeldElsewhere = false;
        bool followsRename = false;
    };

    void record(TableKind table, int rowId, const RowState &before, const RowState &after);
    qint32 keep(const RowState &row);
    const Row *rowAt(qint32 index) const { return index == NoRow ? nullptr : &m_rows[size_t(index)]; }
    RowState stateAt(qint32 index) const { return index == NoRow ? RowState() : RowState(m_rows[size_t(index)]); }
    // Finds what the changes recorded since it last did need for their lines, unless deferred.
    void describeNew();
    // The log's lines of a change, put after the ones before.
    void appendLines(const RowChange &change, std::vector<EncodedChange> &lines) const;
    // The row as the session last changed it; nothing when it did not.
    const RowChange *lastChangeOf(TableKind table, int rowId) const;
    // The row as a change found it: as the session left it, else as the table holds it.
    RowState stateBefore(TableKind table, int rowId) const;
    void undone(TableKind table, int rowId);
    void forgetRows(TableKind table);
    // Keys by the ids of their texts in the key table, or by their identifiers in capitals.
    struct HeldKeys
    {
        std::unordered_set<TextPool::Id> texts;
        QSet<QString> upperIds;
    };
    // Of the keys, the ones some key row holds now (with keepAll every text a row holds), the rows
    // changing left out.
    HeldKeys keysHeldNow(const HeldKeys &keys, bool keepAll, const std::unordered_set<int> &changingRows) const;

    std::array<Table *, 2> m_tables;
    std::array<std::unique_ptr<Watch>, 2> m_watches;
    std::deque<RowChange> m_changes; // grows without moving what it holds
    std::deque<Row> m_rows;
    std::vector<QString> m_labels;
    // By row id, the index of the row's last change in m_changes; -1 for none.
    std::array<std::vector<qint32>, 2> m_lastChangeOfRow;
    QHash<QString, QString> m_renamedTo; // a configuration's new name by its old one
    size_t m_described = 0;              // the changes before it have their lines
    bool m_deferred = false;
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
