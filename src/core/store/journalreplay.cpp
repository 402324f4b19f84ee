#include "journalreplay.h"

#include "commanderror.h"
#include "journalformat.h"
#include "table.h"

namespace pelu {

namespace {

using journal::Op;
using journal::Reader;

// Values of rows of the table, as many as rows times the fields; false when they cannot be read.
bool readRows(Reader &reader, const Table &table, quint32 rows, std::vector<QVariant> &values)
{
    const QList<FieldDef> &fields = table.fields();
    // Every value takes one byte at least: a count beyond the bytes left is no count.
    if (fields.isEmpty() || quint64(rows) * quint64(fields.size()) > quint64(reader.remaining()))
        return false;
    values.reserve(size_t(rows) * size_t(fields.size()));
    for (quint32 row = 0; row < rows; ++row) {
        for (const FieldDef &field : fields)
            values.push_back(reader.value(field.type));
    }
    return reader.ok();
}

bool applyOp(Reader &reader, std::span<Table *const> tables)
{
    const auto op = Op(reader.u8());
    const quint8 number = reader.u8();
    if (!reader.ok() || number >= tables.size())
        return false;
    Table &table = *tables[number];
    switch (op) {
    case Op::Add: {
        const bool logged = reader.u8() != 0;
        reader.i32(); // the first row's id, which the table gives again
        std::vector<QVariant> values;
        if (!readRows(reader, table, reader.u32(), values))
            return false;
        if (!logged) {
            table.appendRows(std::move(values));
        } else if (values.size() == size_t(table.fields().size())) {
            // One row goes in place as its post put it; many in one step.
            table.append();
            for (size_t field = 0; field < values.size(); ++field)
                table.setValue(int(field), values[field]);
            table.post();
        } else {
            table.insertRows(std::move(values));
        }
        return true;
    }
    case Op::Edit: {
        const int rowId = reader.i32();
        std::vector<QVariant> values;
        if (!readRows(reader, table, 1, values) || !table.moveToRow(rowId))
            return false;
        table.edit();
        for (size_t field = 0; field < values.size(); ++field)
            table.setValue(int(field), values[field]);
        table.post();
        return true;
    }
    case Op::Remove: {
        const int rowId = reader.i32();
        if (!reader.ok() || !table.moveToRow(rowId))
            return false;
        table.remove();
        return true;
    }
    case Op::RemoveRows: {
        const std::vector<int> rowIds = reader.i32s(reader.u32());
        if (!reader.ok())
            return false;
        table.removeRows(rowIds);
        return true;
    }
    case Op::Undo: {
        const qint64 changeId = reader.i64();
        return reader.ok() && table.undoChange(Table::ChangeId(changeId), false);
    }
    case Op::Merge:
        table.mergeChangeLog();
        return true;
    case Op::Clear:
        table.emptyDataSet();
        return true;
    case Op::Index: {
        const QString fieldNames = reader.text();
        if (!reader.ok())
            return false;
        table.setIndexFieldNames(fieldNames);
        return true;
    }
    }
    return false;
}

} // namespace

bool applyJournalEntry(QByteArrayView payload, std::span<Table *const> tables)
{
    Reader reader(payload);
    reader.i64();
    const quint32 ops = reader.u32();
    if (!reader.ok())
        return false;
    try {
        for (quint32 op = 0; op < ops; ++op) {
            if (!applyOp(reader, tables))
                return false;
        }
    } catch (const CommandError &) {
        return false; // a value that does not fit its field, an index field the table lacks
    }
    return reader.atEnd();
}

std::optional<qint64> journalEntryTime(QByteArrayView payload)
{
    Reader reader(payload);
    const qint64 time = reader.i64();
    return reader.ok() ? std::optional<qint64>(time) : std::nullopt;
}

} // namespace pelu
