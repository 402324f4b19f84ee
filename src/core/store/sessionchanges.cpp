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
    // The same of a row the table holds, read without a value of its own for each field: a deleted
    // configuration's rows may be a million.
    Row rowOf(const RowView &values) const
    {
        if (const QStringView name = values.text(size_t(m_configuration)); name != m_lastConfiguration)
            m_lastConfiguration = name.toString();
        Row row{m_lastConfiguration, {}, {}, {}};
        if (m_kind == Keys) {
            row.keyId = values.text(size_t(m_keyId)).toString();
            if (const CellView group = values.cell(size_t(m_group)); !group.null)
                row.group = int(group.number);
            row.owner = values.text(size_t(m_owner)).toString();
        }
        return row;
    }
    int keyIdField() const { return m_keyId; }

    void rowsAdded(int firstRowId, std::span<const QVariant> values, bool) override
    {
        for (size_t row = 0; row * m_width < values.size(); ++row)
            m_session.record(m_kind, firstRowId + int(row), std::nullopt,
                             rowOf(values.subspan(row * m_width, m_width)));
        m_session.describeNew();
    }
    void rowEdited(int rowId, std::span<const QVariant> values) override
    {
        m_session.record(m_kind, rowId, m_session.stateBefore(m_kind, rowId), rowOf(values));
        m_session.describeNew();
    }
    void rowsRemoved(std::span<const int> rowIds) override
    {
        for (int rowId : rowIds)
            m_session.record(m_kind, rowId, m_session.stateBefore(m_kind, rowId), std::nullopt);
        m_session.describeNew();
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
    mutable QString m_lastConfiguration; // shared by the rows that name it one after the other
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

void SessionChanges::record(TableKind table, int rowId, const RowState &before, const RowState &after)
{
    if (before == after)
        return;
    std::vector<qint32> &lastOfRow = m_lastChangeOfRow[table];
    if (size_t(rowId) >= lastOfRow.size())
        lastOfRow.resize(std::max(size_t(rowId) + 1, lastOfRow.size() * 2), -1);
    const qint32 previous = lastOfRow[size_t(rowId)];
    // The row as its change before left it is kept once.
    const qint32 beforeIndex = previous >= 0 && stateAt(m_changes[size_t(previous)].after) == before
                                   ? m_changes[size_t(previous)].after
                                   : keep(before);
    if (m_labels.empty() || m_labels.back() != m_label)
        m_labels.push_back(m_label);
    m_changes.push_back(
        {table, rowId, changeMoment(), qint32(m_labels.size()) - 1, beforeIndex, keep(after), previous});
    lastOfRow[size_t(rowId)] = qint32(m_changes.size()) - 1;
}

qint32 SessionChanges::keep(const RowState &row)
{
    if (!row)
        return NoRow;
    m_rows.push_back(*row);
    return qint32(m_rows.size()) - 1;
}

const SessionChanges::RowChange *SessionChanges::lastChangeOf(TableKind table, int rowId) const
{
    const std::vector<qint32> &lastOfRow = m_lastChangeOfRow[table];
    if (size_t(rowId) >= lastOfRow.size() || lastOfRow[size_t(rowId)] < 0)
        return nullptr;
    return &m_changes[size_t(lastOfRow[size_t(rowId)])];
}

SessionChanges::RowState SessionChanges::stateBefore(TableKind table, int rowId) const
{
    if (const RowChange *last = lastChangeOf(table, rowId))
        return stateAt(last->after);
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
    if (stateAt(last->before) != now) {
        record(table, rowId, stateAt(last->after), now);
        describeNew();
        return;
    }
    qint32 &index = m_lastChangeOfRow[table][size_t(rowId)];
    m_changes[size_t(index)].undone = true;
    index = m_changes[size_t(index)].previousOfRow;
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
    return m_described == m_changes.size() &&
           std::all_of(m_changes.begin(), m_changes.end(),
                       [](const RowChange &change) { return change.undone || change.followsRename; });
}

void SessionChanges::clear()
{
    m_changes.clear();
    m_rows.clear();
    m_labels.clear();
    m_described = 0;
    for (auto &rows : m_lastChangeOfRow)
        rows.clear();
    m_renamedTo.clear();
}

SessionChanges::HeldKeys SessionChanges::keysHeldNow(const HeldKeys &keys, bool keepAll,
                                                     const std::unordered_set<int> &changingRows) const
{
    HeldKeys held;
    if (!keepAll && keys.texts.empty() && keys.upperIds.isEmpty())
        return held;
    std::unordered_set<size_t> hashes;
    for (const QString &keyId : keys.upperIds)
        hashes.insert(upperHash(keyId));
    const size_t field = size_t(m_watches[Keys]->keyIdField());
    m_tables[Keys]->forEachStoredRow([&](RowView row, Table::RowChange) {
        if (changingRows.contains(int(row.rowId())))
            return;
        if (const TextPool::Id text = row.textId(field); keepAll || keys.texts.contains(text))
            held.texts.insert(text);
        if (hashes.empty())
            return;
        const QStringView keyId = row.text(field);
        if (!hashes.contains(upperHash(keyId)))
            return;
        if (const QString upper = keyId.toString().toUpper(); keys.upperIds.contains(upper))
            held.upperIds.insert(upper);
    });
    return held;
}

// A key row's change is one line, a move to another configuration or identifier two (removed from
// the one, added to the other) unless the row follows its configuration's new name; a key removed is
// revoked when no other row holds it once the step is made. A key is found by the id of its text in
// the table, so that the look over every key row compares numbers; one whose row no longer holds its
// text (an undone insert) is compared by its text.
void SessionChanges::describeNew()
{
    if (m_deferred)
        return;
    const size_t first = m_described;
    m_described = m_changes.size();
    const Table &keyRows = *m_tables[Keys];
    const size_t keyField = size_t(m_watches[Keys]->keyIdField());
    const auto isMove = [](const Row *before, const Row *after) {
        return before && after &&
               (before->configuration != after->configuration || !sameKey(before->keyId, after->keyId));
    };
    std::vector<TextPool::Id> removedText(m_changes.size() - first, TextPool::NoText);
    HeldKeys removed;
    size_t removedTexts = 0;
    std::unordered_set<int> changingRows;
    for (size_t index = first; index < m_changes.size(); ++index) {
        const RowChange &change = m_changes[index];
        const Row *before = rowAt(change.before);
        const Row *after = rowAt(change.after);
        if (change.table != Keys || !before || (after && !isMove(before, after)))
            continue;
        if (after)
            changingRows.insert(change.rowId); // moved: its row still shows what it held
        TextPool::Id &text = removedText[index - first];
        text = keyRows.storedRow(change.rowId).textId(keyField);
        if (text == TextPool::NoText)
            removed.upperIds.insert(before->keyId.toUpper());
        else
            ++removedTexts;
    }
    // More keys removed than rows left (a large configuration deleted): every text the rows hold is
    // taken, fewer than the keys looked for.
    const bool keepAll = removedTexts > size_t(keyRows.storedRowCount());
    if (!keepAll) {
        for (TextPool::Id text : removedText) {
            if (text != TextPool::NoText)
                removed.texts.insert(text);
        }
    }
    const HeldKeys held = keysHeldNow(removed, keepAll, changingRows);

    for (size_t index = first; index < m_changes.size(); ++index) {
        RowChange &change = m_changes[index];
        const Row *before = rowAt(change.before);
        const Row *after = rowAt(change.after);
        if (change.table == Settings) {
            if (before && after)
                m_renamedTo.insert(before->configuration, after->configuration);
            continue;
        }
        if (!before || (after && !isMove(before, after)))
            continue;
        const TextPool::Id text = removedText[index - first];
        change.keyHeldElsewhere =
            (after && sameKey(after->keyId, before->keyId)) ||
            (text != TextPool::NoText ? held.texts.contains(text) : held.upperIds.contains(before->keyId.toUpper()));
        change.followsRename = after && m_renamedTo.value(before->configuration) == after->configuration &&
                               sameKey(before->keyId, after->keyId) && before->group == after->group &&
                               before->owner == after->owner;
    }
}

void SessionChanges::appendLines(const RowChange &change, std::vector<EncodedChange> &lines) const
{
    const auto add = [&](const StoreChange &storeChange) {
        lines.push_back({change.at, ChangeLineTail(storeChange, m_labels[size_t(change.label)])});
    };
    const Row *before = rowAt(change.before);
    const Row *after = rowAt(change.after);
    if (change.table == Settings) {
        if (!before)
            add({.kind = StoreChange::ConfigurationAdded, .configuration = after->configuration});
        else if (!after)
            add({.kind = StoreChange::ConfigurationDeleted, .configuration = before->configuration});
        else
            add({.kind = StoreChange::ConfigurationRenamed,
                 .configuration = after->configuration,
                 .configurationBefore = before->configuration});
        return;
    }
    if (before && after && before->configuration == after->configuration && sameKey(before->keyId, after->keyId)) {
        add({StoreChange::KeyChanged, after->configuration, after->keyId, before->group, before->owner, after->group,
             after->owner, QString()});
        return;
    }
    if (change.followsRename)
        return;
    if (before)
        add({.kind = change.keyHeldElsewhere ? StoreChange::KeyRemoved : StoreChange::KeyRevoked,
             .configuration = before->configuration,
             .keyId = before->keyId,
             .groupBefore = before->group,
             .ownerBefore = before->owner});
    if (after)
        add({.kind = StoreChange::KeyAdded,
             .configuration = after->configuration,
             .keyId = after->keyId,
             .groupAfter = after->group,
             .ownerAfter = after->owner});
}

void SessionChanges::setDeferred(bool deferred)
{
    m_deferred = deferred;
    describeNew();
}

std::vector<EncodedChange> SessionChanges::lines()
{
    describeNew();
    std::vector<EncodedChange> lines;
    lines.reserve(m_changes.size());
    for (const RowChange &change : m_changes) {
        if (!change.undone)
            appendLines(change, lines);
    }
    return lines;
}

} // namespace pelu
