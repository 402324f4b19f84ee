#include "keysregister.h"

#include "fieldvalue.h"
#include "keyentry.h"
#include "longwork.h"
#include "table.h"
#include "tableguards.h"

#include <functional>
#include <span>

namespace pelu {

namespace {

// The field's text in place; empty when the field is empty.
QStringView textIn(const std::optional<QString> &field)
{
    return field ? QStringView(*field) : QStringView();
}

size_t fieldOf(const Table &table, QStringView name)
{
    return size_t(table.fieldIndex(name));
}

// Calls numbered(row id, pair number) for the pair of the two fields of every stored row of the
// table, in the order the rows are stored, the pairs numbered a group at a time.
void numberStoredPairs(FoldedPairCounts &pairs, const Table &table, size_t firstField, size_t secondField,
                       const std::function<void(size_t, quint32)> &numbered)
{
    constexpr size_t Group = 256;
    std::vector<FoldedPairCounts::Pair> group;
    std::vector<size_t> rows;
    std::vector<quint32> numbers(Group);
    group.reserve(Group);
    rows.reserve(Group);
    const auto numberGroup = [&] {
        pairs.numbersOf(group, std::span(numbers).first(group.size()));
        for (size_t i = 0; i < group.size(); ++i)
            numbered(rows[i], numbers[i]);
        group.clear();
        rows.clear();
    };
    table.forEachStoredRow([&](RowView row, Table::RowChange) {
        group.push_back({row.text(firstField), row.text(secondField)});
        rows.push_back(row.rowId());
        if (group.size() == Group)
            numberGroup();
    });
    numberGroup();
}

} // namespace

KeysRegister::KeysRegister(RecordTable<RegisterRecord> &rows)
    : m_rows(rows), m_keyIdField(fieldOf(rows.table(), u"KeyID")), m_ownerField(fieldOf(rows.table(), u"Owner"))
{
}

void KeysRegister::follow()
{
    const Table &table = m_rows.table();
    if (m_indexed && m_followedRevision == table.revision())
        return;
    m_pairs.clear();
    m_pairs.reserveMore(size_t(table.recordCount()));
    numberStoredPairs(m_pairs, table, m_keyIdField, m_ownerField,
                      [this](size_t, quint32 pair) { m_pairs.addRow(pair); });
    followed();
}

void KeysRegister::followed()
{
    m_followedRevision = m_rows.table().revision();
    m_indexed = true;
}

bool KeysRegister::holdsPair(const QString &keyId, const QString &owner)
{
    follow();
    return m_pairs.contains(keyId, owner);
}

bool KeysRegister::notePair(const QString &keyId, const QString &owner, const QDateTime &when)
{
    follow();
    if (m_pairs.contains(keyId, owner))
        return false;
    m_rows.append(RegisterRecord{.KeyID = keyId, .Owner = owner, .Created = when});
    m_pairs.add(keyId, owner);
    followed();
    return true;
}

void KeysRegister::deleteCurrentRow()
{
    Table &table = m_rows.table();
    if (table.isEmpty())
        return;
    follow();
    const RegisterRecord pair = m_rows.current();
    table.remove();
    m_pairs.removeOne(textIn(pair.KeyID), textIn(pair.Owner));
    followed();
}

TableColumns KeysRegister::notePairsOf(const Table &keyTable, const QDateTime &when, LongWork &work)
{
    const size_t keyIdField = fieldOf(keyTable, u"KeyID");
    const size_t ownerField = fieldOf(keyTable, u"Owner");
    const qint64 total = keyTable.recordCount();
    m_pairs.reserveMore(size_t(total));
    // Each row's pair is found in the order the rows are stored, so that their texts are read in
    // the order of their memory; then, in view order, the first row of each pair no row of the
    // register holds is taken, and the texts of those rows are read in the order they are stored.
    constexpr quint32 None = 0xFFFFFFFFu;
    std::vector<quint32> pairOfRow; // by row id
    pairOfRow.reserve(size_t(total));
    qint64 done = 0;
    numberStoredPairs(m_pairs, keyTable, keyIdField, ownerField, [&](size_t row, quint32 pair) {
        work.step(++done, total);
        pairOfRow.resize(row, None); // the rows gone since they were stored
        pairOfRow.push_back(pair);
    });
    std::vector<quint32> placeOfRow(pairOfRow.size(), None); // among the added pairs, by row id
    quint32 places = 0;
    keyTable.forEachViewRow([&](RowView key) {
        const quint32 pair = pairOfRow[key.rowId()];
        if (m_pairs.rowsOf(pair) == 0) {
            m_pairs.addRow(pair);
            placeOfRow[key.rowId()] = places++;
        }
    });
    const Table &registerTable = m_rows.table();
    const size_t width = size_t(registerTable.fields().size());
    const size_t createdField = fieldOf(registerTable, u"Created");
    const QDateTime clock = wallClock(when);
    const CellView created = clock.isValid() ? CellView{false, {}, clock.toMSecsSinceEpoch()} : CellView();
    std::vector<CellView> cells(size_t(places) * width);
    keyTable.forEachStoredRow([&](RowView key, Table::RowChange) {
        if (const quint32 place = placeOfRow[key.rowId()]; place != None) {
            CellView *row = &cells[size_t(place) * width];
            row[m_keyIdField] = key.cell(keyIdField);
            row[m_ownerField] = key.cell(ownerField);
            row[createdField] = created;
        }
    });
    TableColumns added(registerTable.fields());
    added.appendRows(cells);
    return added;
}

std::optional<int> KeysRegister::refreshFrom(RecordTable<KeyRecord> &keys, const QDateTime &when)
{
    LongWork work(QStringLiteral("Osvezavanje baze kljuceva..."));
    follow();
    // The index counts the new pairs before the table holds them: it is trusted again only once
    // they are in.
    m_indexed = false;
    Table &keyTable = keys.table();
    const QString keyFilter = keyTable.filter();
    size_t addedCount = 0;
    bool anyKeyRow = false;
    {
        ControlsSuspension quiet(keyTable);
        keyTable.setFiltered(false);
        anyKeyRow = !keyTable.isEmpty();
        TableColumns added = notePairsOf(keyTable, when, work);
        keyTable.setFilter(keyFilter);
        keyTable.setFiltered(true);
        addedCount = added.rowCount();
        m_rows.table().insertRows(std::move(added));
    }
    followed();
    if (!anyKeyRow)
        return std::nullopt;
    return int(addedCount);
}

QString RegisterSearchFilter(const KeyIdParts &parts, const QString &owner)
{
    QString keyPart;
    if (!parts.crc.isEmpty()) {
        keyPart = parts.crc;
        if (parts.crc.size() == kCrcFieldLength)
            keyPart += u'-';
        if (!parts.serial.isEmpty()) {
            keyPart += parts.serial;
            if (parts.serial.size() == kSerialFieldLength)
                keyPart += u'-';
            if (!parts.family.isEmpty())
                keyPart += parts.family;
        }
    }
    QString expression;
    if (!keyPart.isEmpty())
        expression = QStringLiteral("KeyID = ") + quotedFilterValue(keyPart + u'*');
    if (!keyPart.isEmpty() && !owner.isEmpty())
        expression += QStringLiteral(" and ");
    if (!owner.isEmpty())
        expression += QStringLiteral("Owner = ") + quotedFilterValue(owner + u'*');
    return expression;
}

} // namespace pelu
