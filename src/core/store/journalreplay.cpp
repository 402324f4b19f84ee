#include "journalreplay.h"

#include "commanderror.h"
#include "fieldvalue.h"
#include "journalformat.h"
#include "sessionchanges.h"
#include "table.h"

#include <numeric>

namespace pelu {

namespace {

using journal::Op;
using journal::Reader;

const QString Damaged = QStringLiteral("zapis izmene je ostecen");
const QString NotThisStore = QStringLiteral("redovi koje menja ne odgovaraju ovoj bazi podataka");

// Why a value is not one its field holds as it is (a text longer than the field would be cut, a
// character the store drops would be lost).
QString refusedValue(const FieldDef &field, const QVariant &value)
{
    if (isFieldValue(field, value))
        return {};
    if (const QString *text = heldString(value)) {
        if (!isStoreText(*text))
            return QStringLiteral("polje %1 ima znak koji baza podataka ne cuva").arg(field.name);
        if (field.type == FieldType::String)
            return QStringLiteral("polje %1 ima %2 znakova, a prima najvise %3")
                .arg(field.name)
                .arg(text->size())
                .arg(field.size);
    }
    return QStringLiteral("vrednost %1 nije dozvoljena u polju %2").arg(value.toString(), field.name);
}

// One operation of an entry, made on the tables; the rows it adds or changes are noted in rows.
class OpReplay
{
public:
    OpReplay(Reader &reader, std::span<Table *const> tables, const ReplayRules &rules, EntryRows &rows,
             SessionChanges &session)
        : m_reader(reader), m_tables(tables), m_rules(rules), m_rows(rows), m_session(session)
    {
    }

    QString apply()
    {
        const auto op = Op(m_reader.u8());
        m_number = m_reader.u8();
        if (!m_reader.ok() || m_number >= m_tables.size())
            return Damaged;
        Table &table = *m_tables[m_number];
        switch (op) {
        case Op::Add:
            return add(table);
        case Op::Edit:
            return edit(table);
        case Op::Remove: {
            const int rowId = m_reader.i32();
            if (!m_reader.ok())
                return Damaged;
            if (!table.moveToRow(rowId))
                return NotThisStore;
            table.remove();
            return {};
        }
        case Op::RemoveRows: {
            const std::vector<int> rowIds = m_reader.i32s(m_reader.u32());
            if (!m_reader.ok())
                return Damaged;
            table.removeRows(rowIds);
            return {};
        }
        case Op::Undo: {
            const qint64 changeId = m_reader.i64();
            if (!m_reader.ok())
                return Damaged;
            return table.undoChange(Table::ChangeId(changeId), false)
                       ? QString()
                       : QStringLiteral("izmena koju ponistava nije u ovoj bazi podataka");
        }
        case Op::Merge:
            table.mergeChangeLog();
            return {};
        case Op::Clear:
            table.emptyDataSet();
            return {};
        case Op::Index: {
            const QString fieldNames = m_reader.text();
            if (!m_reader.ok())
                return Damaged;
            table.setIndexFieldNames(fieldNames);
            return {};
        }
        case Op::Label: {
            const QString label = m_reader.text();
            if (!m_reader.ok())
                return Damaged;
            m_session.setLabel(label);
            return {};
        }
        }
        return Damaged;
    }

private:
    // Values of rows of the table, as many as rows times the fields, each one its field holds as it
    // is and every row one the rules accept.
    QString readRows(const Table &table, quint32 rows, std::vector<QVariant> &values)
    {
        const QList<FieldDef> &fields = table.fields();
        // Every value takes one byte at least: a count beyond the bytes left is no count.
        if (fields.isEmpty() || quint64(rows) * quint64(fields.size()) > quint64(m_reader.remaining()))
            return Damaged;
        values.reserve(size_t(rows) * size_t(fields.size()));
        for (quint32 row = 0; row < rows; ++row) {
            for (const FieldDef &field : fields) {
                values.push_back(m_reader.value(field.type));
                if (!m_reader.ok())
                    return Damaged;
                if (const QString refusal = refusedValue(field, values.back()); !refusal.isEmpty())
                    return refusal;
            }
            const std::span<const QVariant> rowValues(values.end() - fields.size(), values.end());
            if (const QString refusal = m_rules.refusedRow(m_number, rowValues); !refusal.isEmpty())
                return refusal;
        }
        return {};
    }

    QString add(Table &table)
    {
        const bool logged = m_reader.u8() != 0;
        const int firstRowId = m_reader.i32();
        std::vector<QVariant> values;
        if (const QString refusal = readRows(table, m_reader.u32(), values); !refusal.isEmpty())
            return refusal;
        // Later operations name rows by their ids: the rows must get the ids they had.
        if (firstRowId != table.nextRowId())
            return NotThisStore;
        const size_t added = values.size() / size_t(table.fields().size());
        if (!logged) {
            table.appendRows(std::move(values));
        } else if (added == 1) {
            // One row goes in place as its post put it; many in one step.
            table.append();
            for (size_t field = 0; field < values.size(); ++field)
                table.setValue(int(field), values[field]);
            table.post();
        } else {
            table.insertRows(std::move(values));
        }
        std::vector<int> &written = m_rows.written[m_number];
        written.resize(written.size() + added);
        std::iota(written.end() - qsizetype(added), written.end(), firstRowId);
        return {};
    }

    QString edit(Table &table)
    {
        const int rowId = m_reader.i32();
        std::vector<QVariant> values;
        if (!m_reader.ok())
            return Damaged;
        if (const QString refusal = readRows(table, 1, values); !refusal.isEmpty())
            return refusal;
        if (!table.moveToRow(rowId))
            return NotThisStore;
        table.edit();
        for (size_t field = 0; field < values.size(); ++field)
            table.setValue(int(field), values[field]);
        table.post();
        m_rows.written[m_number].push_back(rowId);
        return {};
    }

    Reader &m_reader;
    std::span<Table *const> m_tables;
    const ReplayRules &m_rules;
    EntryRows &m_rows;
    SessionChanges &m_session;
    quint8 m_number = 0;
};

} // namespace

QString applyJournalEntry(QByteArrayView payload, std::span<Table *const> tables, const ReplayRules &rules,
                          SessionChanges &session)
{
    // A label holds within its entry only.
    const ChangeLabel unlabelled(session, QString());
    Reader reader(payload);
    reader.i64();
    const quint32 ops = reader.u32();
    if (!reader.ok())
        return Damaged;
    EntryRows rows;
    try {
        for (quint32 op = 0; op < ops; ++op) {
            if (const QString refusal = OpReplay(reader, tables, rules, rows, session).apply(); !refusal.isEmpty())
                return refusal;
        }
    } catch (const CommandError &) {
        return NotThisStore; // a row that is not there to delete, an index field the table lacks
    }
    if (!reader.atEnd())
        return Damaged;
    return rules.refusedEntry(rows);
}

std::optional<qint64> journalEntryTime(QByteArrayView payload)
{
    Reader reader(payload);
    const qint64 time = reader.i64();
    return reader.ok() ? std::optional<qint64>(time) : std::nullopt;
}

} // namespace pelu
