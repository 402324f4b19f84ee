#include "atomicfile.h"
#include "codepage.h"
#include "commanderror.h"
#include "datapacket.h"
#include "longwork.h"

#include <QDateTime>
#include <charconv>

namespace pelu {

namespace {

// Row states of the format for rows with a pending change.
constexpr int InsertedRowState = 4;
constexpr int ModifiedRowState = 8;

int rowState(Table::RowChange change)
{
    return change == Table::RowChange::Inserted ? InsertedRowState : ModifiedRowState;
}

void appendCharacterReference(QByteArray &out, char32_t codePoint)
{
    char digits[16];
    const int length = std::snprintf(digits, sizeof digits, "&#%03u;", unsigned(codePoint));
    out.append(digits, length);
}

bool needsEscape(char16_t c)
{
    return c < 0x20 || c == u'<' || c == u'>' || c == u'&' || c == u'\'' || c == u'"' || c == u'\\';
}

// Attribute text in the code page, with entities for the XML specials and character references
// for line breaks, tabs, backslashes, other controls and characters outside the code page.
void appendAttributeText(QByteArray &out, QStringView text)
{
    const CodePage &codePage = CodePage::windows1250();
    // Most texts are one byte per character: written in place until the first that is not.
    const qsizetype start = out.size();
    out.resize(start + text.size());
    char *direct = out.data() + start;
    qsizetype i = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const unsigned char byte = c < 0x80 ? (needsEscape(c) ? 0 : (unsigned char)c) : codePage.encode(c);
        if (byte == 0 || QChar::isSurrogate(c))
            break;
        direct[i] = char(byte);
    }
    out.resize(start + i);
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        switch (c) {
        case u'<':
            out.append("&lt;");
            continue;
        case u'>':
            out.append("&gt;");
            continue;
        case u'&':
            out.append("&amp;");
            continue;
        case u'\'':
            out.append("&apos;");
            continue;
        case u'"':
            out.append("&quot;");
            continue;
        case u'\\':
            out.append("&#092;");
            continue;
        default:
            break;
        }
        if (c < 0x20) {
            appendCharacterReference(out, c);
        } else if (c < 0x80) {
            out.append(char(c));
        } else if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            appendCharacterReference(out, QChar::surrogateToUcs4(c, text[i + 1].unicode()));
            ++i;
        } else if (QChar::isSurrogate(c)) {
            appendCharacterReference(out, QChar::ReplacementCharacter);
        } else if (const unsigned char byte = codePage.encode(c)) {
            out.append(char(byte));
        } else {
            appendCharacterReference(out, c);
        }
    }
}

void appendDateTime(QByteArray &out, const QDateTime &moment)
{
    const QDate date = moment.date();
    const QTime time = moment.time();
    char text[32];
    int length = std::snprintf(text, sizeof text, "%04d%02d%02d", date.year(), date.month(), date.day());
    if (time != QTime(0, 0))
        length += std::snprintf(text + length, sizeof text - size_t(length), "T%02d:%02d:%05d", time.hour(),
                                time.minute(), time.second() * 1000 + time.msec());
    out.append(text, length);
}

void appendValue(QByteArray &out, FieldType type, const CellView &value)
{
    switch (type) {
    case FieldType::String:
    case FieldType::Memo:
        appendAttributeText(out, value.text);
        break;
    case FieldType::Word:
    case FieldType::Integer: {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, value.number).ptr;
        out.append(digits, end - digits);
        break;
    }
    case FieldType::DateTime:
        appendDateTime(out, QDateTime::fromMSecsSinceEpoch(value.number, Qt::UTC));
        break;
    }
}

void appendFieldDefinition(QByteArray &out, const FieldDef &field)
{
    out.append("<FIELD attrname=\"");
    appendAttributeText(out, field.name);
    out.append("\" fieldtype=\"");
    switch (field.type) {
    case FieldType::String:
        out.append("string\" WIDTH=\"").append(QByteArray::number(field.size)).append('"');
        break;
    case FieldType::Word:
        out.append("ui2\"");
        break;
    case FieldType::Integer:
        out.append("i4\"");
        break;
    case FieldType::Memo:
        out.append("bin.hex\" SUBTYPE=\"Text\" WIDTH=\"").append(QByteArray::number(field.size)).append('"');
        break;
    case FieldType::DateTime:
        out.append("dateTime\"");
        break;
    }
    out.append("/>");
}

} // namespace

QByteArray packetBytes(const QList<FieldDef> &fields, qint64 rowCount, const PacketRows &rows)
{
    QList<QByteArray> attributeNames;
    for (const FieldDef &field : fields) {
        QByteArray name;
        appendAttributeText(name, field.name);
        attributeNames.append(' ' + name + "=\"");
    }

    QByteArray out;
    out.reserve(qsizetype(rowCount) * 64 * fields.size() / 4 + 4096);
    out.append("<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA><FIELDS>");
    for (const FieldDef &field : fields)
        appendFieldDefinition(out, field);
    out.append("</FIELDS>");
    // The change log goes before the rows; the rows are walked once, so the log takes the place of
    // the empty parameters afterwards when some row has a change.
    const qsizetype parameters = out.size();
    const QByteArray noParameters = "<PARAMS/>";
    out.append(noParameters);
    out.append("</METADATA><ROWDATA>");
    QByteArray changeLog;
    LongWork work;
    qint64 written = 0;
    rows([&](PacketRow row, Table::RowChange change) {
        work.step(++written, rowCount);
        out.append("<ROW");
        if (change != Table::RowChange::None) {
            out.append(" RowState=\"").append(QByteArray::number(rowState(change))).append('"');
            if (!changeLog.isEmpty())
                changeLog.append(' ');
            changeLog.append(QByteArray::number(written)).append(" 0 ").append(QByteArray::number(rowState(change)));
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
    });
    out.append("</ROWDATA></DATAPACKET>\r\n");
    if (!changeLog.isEmpty())
        out.replace(parameters, noParameters.size(), "<PARAMS CHANGE_LOG=\"" + changeLog + "\"/>");
    return out;
}

QByteArray packetBytes(const Table &table)
{
    std::vector<CellView> values(size_t(table.fields().size()));
    return packetBytes(table.fields(), table.storedRowCount(), [&](const PacketRowWriter &write) {
        table.forEachStoredRow([&](RowView row, Table::RowChange change) {
            for (size_t field = 0; field < values.size(); ++field)
                values[field] = row.cell(field);
            write(values, change);
        });
    });
}

namespace {

ContentHash saveBytes(const QByteArray &bytes, const QString &filePath, TemporaryList *temporaries = nullptr)
{
    const QString error = writeFileAtomically(filePath, bytes, temporaries);
    if (!error.isEmpty())
        throw CommandError(QStringLiteral("Cannot write %1: %2").arg(filePath, error));
    return contentHashOf(bytes);
}

} // namespace

ContentHash savePacketFile(const Table &table, const QString &filePath, TemporaryList *temporaries)
{
    return saveBytes(packetBytes(table), filePath, temporaries);
}

ContentHash savePacketFile(const QList<FieldDef> &fields, qint64 rowCount, const PacketRows &rows,
                           const QString &filePath)
{
    return saveBytes(packetBytes(fields, rowCount, rows), filePath);
}

} // namespace pelu
