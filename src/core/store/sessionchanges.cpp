#include "sessionchanges.h"

#include "table.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <unordered_set>

namespace pelu {

namespace {

// A hash of the identifier that ignores the letter case of A to Z, so that the key rows of the whole
// table are looked up without a string made for each.
size_t upperHash(QStringView text)
{
    size_t hash = 14695981039346656037ULL;
    for (QChar c : text) {
        char16_t unit = c.unicode();
        if (unit >= u'a' && unit <= u'z')
            unit = char16_t(unit - (u'a' - u'A'));
        hash = (hash ^ unit) * 1099511628211ULL;
    }
    return hash;
}

bool sameKey(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

// Tells the session what one table changed.
class SessionChanges::Watch : public TableObserver
{
public:
    Watch(SessionChanges &session, TableKind kind, const Table &table)
        : m_session(session), m_kind(kind), m_width(size_t(table.fields().size())),
          m_configuration(table.fieldIndex(u"DeviceConfigID")), m_keyId(table.fieldIndex(u"KeyID")),
          m_group(table.fieldIndex(u"Group")), m_owner(table.fieldIndex(u"Owner"))
    {
    }

    // The row as the session compares it: a configuration by its name, a key by its configuration,
    // identifier, group and owner.
    template <typename Values> Row rowOf(const Values &values) const
    {
        Row row{values[size_t(m_configuration)].toString(), {}, {}, {}};
        if (m_kind == Keys) {
            row.keyId = values[size_t(m_keyId)].toString();
            const QVariant group = values[size_t(m_group)];
            if (!group.isNull())
                row.group = group.toInt();
            row.owner = values[size_t(m_owner)].toString();
        }
        return row;
    }
    int keyIdField() const { return m_keyId; }

    void rowsAdded(int firstRowId, std::span<const QVariant> values, bool) override
    {
        for (size_t row = 0; row * m_width < values.size(); ++row)
            m_session.record(m_kind, firstRowId + int(row), std::nullopt,
                             rowOf(values.subspan(row * m_width, m_width)));
    }
    void rowEdited(int rowId, std::span<const QVariant> values) override
    {
        m_session.record(m_kind, rowId, m_session.stateBefore(m_kind, rowId), rowOf(values));
    }
    void rowsRemoved(std::span<const int> rowIds) override
    {
        for (int rowId : rowIds)
            m_session.record(m_kind, rowId, m_session.stateBefore(m_kind, rowId), std::nullopt);
    }
    void changeUndone(quint64, int rowId) override { m_session.undone(m_kind, rowId); }
    void changeLogMerged() override {}
    void rowsCleared() override { m_session.forgetRows(m_kind); }
    void indexChanged(const QString &) override {}

private:
    SessionChanges &m_session;
    const TableKind m_kind;
    const size_t m_width;
    const int m_configuration;
    const int m_keyId;
    const int m_group;
    const int m_owner;
};

SessionChanges::SessionChanges(Table &settings, Table &keys) : m_tables{&settings, &keys}
{
    m_watches[Settings] = std::make_unique<Watch>(*this, Settings, settings);
    m_watches[Keys] = std::make_unique<Watch>(*this, Keys, keys);
}

SessionChanges::~SessionChanges() = default;

TableObserver *SessionChanges::observerOf(const Table &table)
{
    for (size_t kind = 0; kind < m_tables.size(); ++kind) {
        if (m_tables[kind] == &table)
            return m_watches[kind].get();
    }
    return nullptr;
}

void SessionChanges::record(TableKind table, int rowId, RowState before, RowState after)
{
    if (before == after)
        return;
    const auto last = m_lastChangeOfRow[table].find(rowId);
    const qsizetype previous = last == m_lastChangeOfRow[table].end() ? -1 : last->second;
    m_changes.push_back({table, rowId, changeMoment(), m_label, std::move(before), std::move(after), previous});
    m_lastChangeOfRow[table][rowId] = qsizetype(m_changes.size()) - 1;
}

const SessionChanges::RowChange *SessionChanges::lastChangeOf(TableKind table, int rowId) const
{
    const auto last = m_lastChangeOfRow[table].find(rowId);
    return last == m_lastChangeOfRow[table].end() ? nullptr : &m_changes[size_t(last->second)];
}

SessionChanges::RowState SessionChanges::stateBefore(TableKind table, int rowId) const
{
    if (const RowChange *last = lastChangeOf(table, rowId))
        return last->after;
    return m_watches[table]->rowOf(m_tables[table]->storedRow(rowId));
}

// An undo that brings the row back to what it was before its last change takes that change away:
// it never reaches the store files. Any other outcome is a change of its own.
void SessionChanges::undone(TableKind table, int rowId)
{
    const RowChange *last = lastChangeOf(table, rowId);
    if (!last)
        return;
    const Table &rows = *m_tables[table];
    const RowState now = rows.isLiveRow(rowId) ? RowState(m_watches[table]->rowOf(rows.storedRow(rowId))) : RowState();
    if (last->before != now) {
        record(table, rowId, last->after, now);
        return;
    }
    const qsizetype index = m_lastChangeOfRow[table][rowId];
    m_changes[size_t(index)].undone = true;
    if (const qsizetype previous = m_changes[size_t(index)].previousOfRow; previous >= 0)
        m_lastChangeOfRow[table][rowId] = previous;
    else
        m_lastChangeOfRow[table].erase(rowId);
}

void SessionChanges::forgetRows(TableKind table)
{
    m_lastChangeOfRow[table].clear();
}

qint64 SessionChanges::changeMoment() const
{
    return m_moment.value_or(QDateTime::currentMSecsSinceEpoch());
}

bool SessionChanges::isEmpty() const
{
    return std::all_of(m_changes.begin(), m_changes.end(), [](const RowChange &change) { return change.undone; });
}

void SessionChanges::clear()
{
    m_changes.clear();
    for (auto &rows : m_lastChangeOfRow)
        rows.clear();
}

QSet<QString> SessionChanges::keysHeldNow(const QSet<QString> &keyIds) const
{
    QSet<QString> held;
    if (keyIds.isEmpty())
        return held;
    std::unordered_set<size_t> hashes;
    for (const QString &keyId : keyIds)
        hashes.insert(upperHash(keyId));
    const size_t field = size_t(m_watches[Keys]->keyIdField());
    m_tables[Keys]->forEachStoredRow([&](RowView row, Table::RowChange) {
        const QStringView keyId = row.text(field);
        if (!hashes.contains(upperHash(keyId)))
            return;
        if (const QString upper = keyId.toString().toUpper(); keyIds.contains(upper))
            held.insert(upper);
    });
    return held;
}

std::vector<LoggedChange> SessionChanges::logged() const
{
    // A key row that goes from a configuration to the new name it got follows the rename.
    QHash<QString, QString> renamedTo;
    QSet<QString> removedKeys;
    for (const RowChange &change : m_changes) {
        if (change.undone || !change.before)
            continue;
        if (change.table == Settings && change.after)
            renamedTo.insert(change.before->configuration, change.after->configuration);
        else if (change.table == Keys)
            removedKeys.insert(change.before->keyId.toUpper());
    }
    const QSet<QString> held = keysHeldNow(removedKeys);

    std::vector<LoggedChange> logged;
    logged.reserve(m_changes.size());
    for (const RowChange &change : m_changes) {
        if (change.undone)
            continue;
        const QDateTime at = QDateTime::fromMSecsSinceEpoch(change.at, Qt::UTC);
        const auto add = [&](StoreChange storeChange) { logged.push_back({at, change.label, std::move(storeChange)}); };
        const RowState &before = change.before;
        const RowState &after = change.after;
        if (change.table == Settings) {
            if (!before)
                add({.kind = StoreChange::ConfigurationAdded, .configuration = after->configuration});
            else if (!after)
                add({.kind = StoreChange::ConfigurationDeleted, .configuration = before->configuration});
            else
                add({.kind = StoreChange::ConfigurationRenamed,
                     .configuration = after->configuration,
                     .configurationBefore = before->configuration});
            continue;
        }
        const auto addKey = [&](const Row &key) {
            add({.kind = StoreChange::KeyAdded,
                 .configuration = key.configuration,
                 .keyId = key.keyId,
                 .groupAfter = key.group,
                 .ownerAfter = key.owner});
        };
        const auto removeKey = [&](const Row &key) {
            add({.kind = held.contains(key.keyId.toUpper()) ? StoreChange::KeyRemoved : StoreChange::KeyRevoked,
                 .configuration = key.configuration,
                 .keyId = key.keyId,
                 .groupBefore = key.group,
                 .ownerBefore = key.owner});
        };
        if (!before) {
            addKey(*after);
        } else if (!after) {
            removeKey(*before);
        } else if (before->configuration == after->configuration && sameKey(before->keyId, after->keyId)) {
            add({StoreChange::KeyChanged, after->configuration, after->keyId, before->group, before->owner,
                 after->group, after->owner, QString()});
        } else if (renamedTo.value(before->configuration) != after->configuration ||
                   !sameKey(before->keyId, after->keyId) || before->group != after->group ||
                   before->owner != after->owner) {
            removeKey(*before);
            addKey(*after);
        }
    }
    return logged;
}

} // namespace pelu
