#include "atomicfile.h"
#include "commanderror.h"
#include "datapacket.h"
#include "longwork.h"
#include "packetoutput.h"

#include <QDateTime>
#include <functional>
#include <vector>

namespace pelu {

namespace {

// Row states of the format for rows with a pending change.
constexpr int InsertedRowState = 4;
constexpr int ModifiedRowState = 8;

// Meant for changed rows only: None would come out as 8, the modified state, so both callers test
// for it first.
int rowState(Table::RowChange change)
{
    return change == Table::RowChange::Inserted ? InsertedRowState : ModifiedRowState;
}

void appendValue(PacketOutput &out, FieldType type, const CellView &value)
{
    switch (type) {
    case FieldType::String:
    case FieldType::Memo:
        out.appendText(value.text);
        break;
    case FieldType::Word:
    case FieldType::Integer:
        out.appendNumber(value.number);
        break;
    case FieldType::DateTime:
        out.appendDateTime(QDateTime::fromMSecsSinceEpoch(value.number, Qt::UTC));
        break;
    }
}

void appendFieldDefinition(PacketOutput &out, const FieldDef &field)
{
    out.append("<FIELD attrname=\"");
    out.appendText(field.name);
    out.append("\" fieldtype=\"");
    switch (field.type) {
    case FieldType::String:
        out.append("string\" WIDTH=\"");
        out.appendNumber(field.size);
        out.append('"');
        break;
    case FieldType::Word:
        out.append("ui2\"");
        break;
    case FieldType::Integer:
        out.append("i4\"");
        break;
    case FieldType::Memo:
        out.append("bin.hex\" SUBTYPE=\"Text\" WIDTH=\"");
        out.appendNumber(field.size);
        out.append('"');
        break;
    case FieldType::DateTime:
        out.append("dateTime\"");
        break;
    }
    out.append("/>");
}

// The change log of the table's rows with a pending change, as the writer numbers its rows (from
// 1, in the order forEachStoredRow gives them): the row's number, 0 and its state, for each.
QByteArray changeLogOf(const Table &table)
{
    QByteArray changeLog;
    if (table.changeCount() == 0)
        return changeLog;
    qint64 number = 0;
    table.forEachStoredRow([&](RowView, Table::RowChange change) {
        ++number;
        if (change == Table::RowChange::None)
            return;
        if (!changeLog.isEmpty())
            changeLog.append(' ');
        changeLog.append(QByteArray::number(number)).append(" 0 ").append(QByteArray::number(rowState(change)));
    });
    return changeLog;
}

// The whole packet: walk gives each row with its pending change, in the order changeLog numbers them.
template <typename Walk>
void writePacket(PacketOutput &out, const QList<FieldDef> &fields, qint64 rowCount, const QByteArray &changeLog,
                 Walk &&walk)
{
    QList<QByteArray> attributeNames;
    for (const FieldDef &field : fields) {
        PacketOutput name(0);
        name.append(' ');
        name.appendText(field.name);
        name.append("=\"");
        attributeNames.append(name.take());
    }

    out.append("<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA><FIELDS>");
    for (const FieldDef &field : fields)
        appendFieldDefinition(out, field);
    out.append("</FIELDS>");
    if (changeLog.isEmpty()) {
        out.append("<PARAMS/>");
    } else {
        out.append("<PARAMS CHANGE_LOG=\"");
        out.append(changeLog);
        out.append("\"/>");
    }
    out.append("</METADATA><ROWDATA>");
    LongWork work;
    qint64 written = 0;
    walk([&](PacketRow row, Table::RowChange change) {
        work.step(++written, rowCount);
        out.append("<ROW");
        if (change != Table::RowChange::None) {
            out.append(" RowState=\"");
            out.appendNumber(rowState(change));
            out.append('"');
        }
        for (qsizetype field = 0; field < fields.size(); ++field) {
            const CellView &value = row[size_t(field)];
            if (value.null)
                continue;
            out.append(attributeNames.at(field));
            appendValue(out, fields.at(field).type, value);
            out.append('"');
        }
        out.append("/>");
        out.endRow();
    });
    out.append("</ROWDATA></DATAPACKET>\r\n");
    out.finish();
}

void writeTablePacket(PacketOutput &out, const Table &table)
{
    std::vector<CellView> values(size_t(table.fields().size()));
    writePacket(out, table.fields(), table.storedRowCount(), changeLogOf(table), [&](const auto &writeRow) {
        table.forEachStoredRow([&](RowView row, Table::RowChange change) {
            for (size_t field = 0; field < values.size(); ++field)
                values[field] = row.cell(field);
            writeRow(values, change);
        });
    });
}

// The packet that write makes written to the file as it is made; throws CommandError with the
// reason when it cannot be. Returns the hash of the bytes written.
ContentHash savePacket(const QString &filePath, TemporaryList *temporaries,
                       const std::function<void(PacketOutput &out)> &write)
{
    ContentHasher hasher;
    const QString error = writeFileAtomically(
        filePath,
        [&](const FilePieceWriter &toFile) {
            PacketOutput out([&](QByteArrayView piece) {
                hasher.add(piece);
                toFile(piece);
            });
            write(out);
        },
        temporaries);
    if (!error.isEmpty())
        throw CommandError(QStringLiteral("Cannot write %1: %2").arg(filePath, error));
    return hasher.result();
}

} // namespace

QByteArray packetBytes(const Table &table)
{
    // Room for rows of a little over a hundred bytes each, as key rows are; more is made as needed.
    PacketOutput out(qsizetype(table.storedRowCount()) * 128 + 4096);
    writeTablePacket(out, table);
    return out.take();
}

ContentHash savePacketFile(const Table &table, const QString &filePath, TemporaryList *temporaries)
{
    return savePacket(filePath, temporaries, [&](PacketOutput &out) { writeTablePacket(out, table); });
}

ContentHash savePacketFile(const QList<FieldDef> &fields, qint64 rowCount, const PacketRows &rows,
                           const QString &filePath)
{
    return savePacket(filePath, nullptr, [&](PacketOutput &out) {
        writePacket(out, fields, rowCount, {},
                    [&](const auto &writeRow) { rows([&](PacketRow row) { writeRow(row, Table::RowChange::None); }); });
    });
}

} // namespace pelu
