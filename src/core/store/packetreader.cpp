#include "codepage.h"
#include "commanderror.h"
#include "datapacket.h"
#include "hashbytes.h"

#include <QDateTime>
#include <QFile>
#include <QStringDecoder>
#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <pugixml.hpp>

namespace pelu {

namespace {

[[noreturn]] void refuse(const QString &reason)
{
    throw CommandError(reason);
}

// How the packet's bytes are text: windows-1250 unless a byte order mark or the declaration says UTF-8.
enum class Encoding { Windows1250, Utf8 };

// A name or a value of the file as an error quotes it: its first characters only, so that a huge
// one cannot make a huge message.
constexpr qsizetype QuotedLength = 40;

QString quoted(QStringView text)
{
    return text.size() <= QuotedLength ? text.toString() : text.first(QuotedLength).toString() + QStringLiteral("...");
}

QString quoted(QByteArrayView raw, Encoding encoding)
{
    // A character takes at most four bytes: one more character than is quoted shows the cut.
    const QByteArrayView start = raw.first(std::min(raw.size(), (QuotedLength + 1) * 4));
    return quoted(encoding == Encoding::Utf8 ? QString::fromUtf8(start)
                                             : CodePage::windows1250().decode(start.data(), start.size()));
}

// The same for text that pugixml ends with a NUL, without measuring all of it.
QString quotedRaw(const char *raw, Encoding encoding)
{
    return quoted(QByteArrayView(raw, qsizetype(strnlen(raw, size_t(QuotedLength + 1) * 4))), encoding);
}

QByteArray declaredEncoding(const QByteArray &bytes)
{
    if (!bytes.startsWith("<?xml"))
        return {};
    const qsizetype end = bytes.indexOf("?>");
    if (end < 0)
        return {};
    const QByteArray declaration = bytes.left(end);
    qsizetype at = declaration.indexOf("encoding");
    if (at < 0)
        return {};
    at += 8;
    while (at < declaration.size() && (declaration[at] == ' ' || declaration[at] == '=' || declaration[at] == '\t'))
        ++at;
    if (at >= declaration.size() || (declaration[at] != '"' && declaration[at] != '\''))
        return {};
    const qsizetype close = declaration.indexOf(declaration[at], at + 1);
    return close < 0 ? QByteArray() : declaration.mid(at + 1, close - at - 1).toLower();
}

// Settles the text encoding; other 8-bit encodings that Qt knows are converted to UTF-8 first.
Encoding prepareEncoding(QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        bytes.remove(0, 3);
        return Encoding::Utf8;
    }
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        refuse(QStringLiteral("the packet is in UTF-16, which is not supported"));
    const QByteArray name = declaredEncoding(bytes);
    if (name.isEmpty() || name == "windows-1250" || name == "cp1250" || name == "x-cp1250")
        return Encoding::Windows1250;
    if (name == "utf-8" || name == "utf8")
        return Encoding::Utf8;
    QStringDecoder decoder(name.constData());
    if (!decoder.isValid())
        refuse(QStringLiteral("the encoding \"%1\" is not supported").arg(quoted(name, Encoding::Windows1250)));
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        refuse(QStringLiteral("the file holds bytes that are not valid %1").arg(QString::fromLatin1(name)));
    bytes = text.toUtf8();
    return Encoding::Utf8;
}

// Resolves entities and character references and turns literal line breaks and tabs into blanks,
// as XML does for attribute values.
QString resolveReferences(const QString &raw)
{
    QString text;
    text.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw.at(i);
        if (c == u'\r') {
            if (i + 1 < raw.size() && raw.at(i + 1) == u'\n')
                ++i;
            text += u' ';
            continue;
        }
        if (c == u'\n' || c == u'\t') {
            text += u' ';
            continue;
        }
        if (c != u'&') {
            text += c;
            continue;
        }
        const qsizetype end = raw.indexOf(u';', i + 1);
        if (end < 0 || end - i > 12)
            refuse(QStringLiteral("an \"&\" that starts no entity"));
        const QStringView name = QStringView(raw).mid(i + 1, end - i - 1);
        i = end;
        if (name == u"lt")
            text += u'<';
        else if (name == u"gt")
            text += u'>';
        else if (name == u"amp")
            text += u'&';
        else if (name == u"apos")
            text += u'\'';
        else if (name == u"quot")
            text += u'"';
        else if (name.startsWith(u'#')) {
            bool ok = false;
            const bool hex = name.size() > 1 && (name[1] == u'x' || name[1] == u'X');
            const uint codePoint = name.mid(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
            if (!ok || codePoint > 0x10FFFF || QChar::isSurrogate(codePoint))
                refuse(QStringLiteral("the character reference &%1; is not valid").arg(name));
            text += QChar::fromUcs4(char32_t(codePoint));
        } else {
            refuse(QStringLiteral("the entity &%1; is not known").arg(name));
        }
    }
    return text;
}

// Literal line breaks and tabs become blanks and "&" starts a reference: text without them is taken as it is.
bool needsResolving(const char *raw, qsizetype size)
{
    for (qsizetype i = 0; i < size; ++i) {
        const char c = raw[i];
        if (static_cast<unsigned char>(c) <= '&' && (c == '&' || c == '\r' || c == '\n' || c == '\t'))
            return true;
    }
    return false;
}

// A file in UTF-8 that holds other bytes (windows-1250 letters, most likely) is refused rather than
// read with replacement characters, which the next save would make permanent.
QString decodeText(const char *raw, qsizetype size, Encoding encoding)
{
    if (encoding == Encoding::Utf8 && !QByteArrayView(raw, size).isValidUtf8())
        refuse(QStringLiteral("the text is not valid UTF-8"));
    QString text =
        encoding == Encoding::Utf8 ? QString::fromUtf8(raw, size) : CodePage::windows1250().decode(raw, size);
    return needsResolving(raw, size) ? resolveReferences(text) : text;
}

QString decodeText(const char *raw, Encoding encoding)
{
    return decodeText(raw, qsizetype(std::strlen(raw)), encoding);
}

// Texts repeat from row to row (names of configurations, row kinds, owners): each field keeps the
// texts it decoded last in slots chosen by a hash of their bytes, and a repeat shares the string.
// The bytes are those of the parsed document, which outlives the cache.
class TextCache
{
public:
    explicit TextCache(qsizetype fieldCount) : m_slots(size_t(fieldCount) * SlotsPerField) {}

    // The text stays valid until the next call.
    const QString &text(int field, const char *raw, Encoding encoding)
    {
        const qsizetype size = qsizetype(std::strlen(raw));
        Slot &slot = m_slots[size_t(field) * SlotsPerField + (hashBytes(raw, size_t(size)) & (SlotsPerField - 1))];
        if (slot.raw && slot.size == size && std::memcmp(slot.raw, raw, size_t(size)) == 0)
            return slot.text;
        slot.text = decodeText(raw, size, encoding);
        slot.raw = raw;
        slot.size = size;
        return slot.text;
    }

private:
    static constexpr size_t SlotsPerField = 256;

    struct Slot
    {
        const char *raw = nullptr;
        qsizetype size = 0;
        QString text;
    };

    std::vector<Slot> m_slots;
};

// Numbers: decimal digits, an integer may carry a minus sign.
bool parseNumber(QByteArrayView text, qint64 minimum, qint64 maximum, int &number)
{
    qsizetype at = 0;
    const bool negative = !text.isEmpty() && text[0] == '-' && minimum < 0;
    if (negative)
        ++at;
    if (at == text.size() || text.size() - at > 12)
        return false;
    qint64 value = 0;
    for (; at < text.size(); ++at) {
        if (text[at] < '0' || text[at] > '9')
            return false;
        value = value * 10 + (text[at] - '0');
    }
    value = negative ? -value : value;
    if (value < minimum || value > maximum)
        return false;
    number = int(value);
    return true;
}

int digitsAt(QByteArrayView text, qsizetype at, qsizetype count)
{
    int value = 0;
    for (qsizetype i = at; i < at + count; ++i) {
        if (i >= text.size() || text[i] < '0' || text[i] > '9')
            return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// "20240131" or "20240131T12:34:56000" (seconds times 1000 plus milliseconds); two-digit seconds
// are taken as whole seconds. Held as the store holds date-times, never shifted by a time zone.
QDateTime parseDateTime(QByteArrayView text)
{
    const QDate date(digitsAt(text, 0, 4), digitsAt(text, 4, 2), digitsAt(text, 6, 2));
    if (!date.isValid() || digitsAt(text, 0, 8) < 0)
        return {};
    if (text.size() == 8)
        return QDateTime(date, QTime(0, 0), Qt::UTC);
    if ((text.size() != 20 && text.size() != 17) || text[8] != 'T' || text[11] != ':' || text[14] != ':')
        return {};
    const int hours = digitsAt(text, 9, 2);
    const int minutes = digitsAt(text, 12, 2);
    const int rest = digitsAt(text, 15, text.size() - 15);
    const int milliseconds = text.size() == 20 ? rest : rest * 1000;
    const QTime time(hours, minutes, milliseconds / 1000, milliseconds % 1000);
    if (hours < 0 || minutes < 0 || rest < 0 || !time.isValid())
        return {};
    return QDateTime(date, time, Qt::UTC);
}

FieldType packetFieldType(const pugi::xml_node &field, const QString &name, Encoding encoding)
{
    const char *type = field.attribute("fieldtype").value();
    if (std::strcmp(type, "string") == 0)
        return FieldType::String;
    if (std::strcmp(type, "ui2") == 0)
        return FieldType::Word;
    if (std::strcmp(type, "i4") == 0)
        return FieldType::Integer;
    if (std::strcmp(type, "dateTime") == 0)
        return FieldType::DateTime;
    if (std::strcmp(type, "bin.hex") == 0 && std::strcmp(field.attribute("SUBTYPE").value(), "Text") == 0)
        return FieldType::Memo;
    refuse(QStringLiteral("the field %1 has the type \"%2\", which this table does not use")
               .arg(name, quotedRaw(type, encoding)));
}

// Reads the packet's ROW elements into rows of the table's fields.
class RowReader
{
public:
    RowReader(const QList<FieldDef> &fields, Encoding encoding)
        : m_fields(fields), m_encoding(encoding), m_texts(fields.size()), m_rowOfValue(size_t(fields.size()), 0)
    {
        for (const FieldDef &field : fields)
            m_attributeNames.push_back(field.name.toUtf8());
    }

    // The packet's field list must be the table's: the same names with the same types and widths.
    void checkFieldList(const pugi::xml_node &fieldList)
    {
        QStringList names;
        for (const pugi::xml_node &field : fieldList.children()) {
            if (field.type() != pugi::node_element)
                continue;
            if (std::strcmp(field.name(), "FIELD") != 0)
                refuse(QStringLiteral("FIELDS holds an element %1").arg(quotedRaw(field.name(), m_encoding)));
            const QString name = fieldName(field);
            const int index = fieldNamed(name);
            if (index < 0)
                refuse(QStringLiteral("the packet has the field %1, which this table does not have")
                           .arg(name.isEmpty() ? QStringLiteral("without a name") : quoted(name)));
            if (names.contains(name))
                refuse(QStringLiteral("the packet lists the field %1 twice").arg(name));
            names.append(name);
            const FieldDef &expected = m_fields.at(index);
            if (packetFieldType(field, name, m_encoding) != expected.type)
                refuse(QStringLiteral("the field %1 has another type than this table's").arg(name));
            if (expected.type == FieldType::String && field.attribute("WIDTH").as_int(-1) != expected.size)
                refuse(QStringLiteral("the field %1 has another width than %2").arg(name).arg(expected.size));
        }
        for (const FieldDef &field : m_fields) {
            if (!names.contains(field.name))
                refuse(QStringLiteral("the packet has no field %1").arg(field.name));
        }
    }

    // Gives the number of rows, then each row's values in turn.
    void readRows(const pugi::xml_node &rowData, const std::function<void(size_t)> &begin,
                  const PacketRowVisitor &visit)
    {
        size_t rowCount = 0;
        for (const pugi::xml_node &row : rowData.children())
            rowCount += row.type() == pugi::node_element ? 1 : 0;
        begin(rowCount);
        std::vector<QVariant> values(size_t(m_fields.size()));
        size_t rowNumber = 0;
        for (const pugi::xml_node &row : rowData.children()) {
            if (row.type() != pugi::node_element)
                continue;
            if (std::strcmp(row.name(), "ROW") != 0)
                refuse(QStringLiteral("ROWDATA holds an element %1").arg(quotedRaw(row.name(), m_encoding)));
            // Every field starts null; the visitor usually took the previous row's values already.
            for (QVariant &value : values) {
                if (value.isValid())
                    value = QVariant();
            }
            readRow(row, ++rowNumber, values.data());
            visit(values);
        }
    }

private:
    QString fieldName(const pugi::xml_node &field) const
    {
        try {
            return decodeText(field.attribute("attrname").value(), m_encoding);
        } catch (const CommandError &error) {
            refuse(QStringLiteral("the field list: %1").arg(error.message()));
        }
    }

    int fieldNamed(QStringView name) const
    {
        for (int i = 0; i < m_fields.size(); ++i) {
            if (m_fields.at(i).name == name)
                return i;
        }
        return -1;
    }

    // Rows mostly list their attributes in field order, so the search starts after the last match.
    int fieldOfAttribute(const char *name, int after) const
    {
        const int count = int(m_attributeNames.size());
        for (int step = 1; step <= count; ++step) {
            const int field = (after + step) % count;
            if (std::strcmp(m_attributeNames[size_t(field)].constData(), name) == 0)
                return field;
        }
        return -1;
    }

    void readRow(const pugi::xml_node &row, size_t rowNumber, QVariant *values)
    {
        int field = -1;
        for (const pugi::xml_attribute &attribute : row.attributes()) {
            if (std::strcmp(attribute.name(), "RowState") == 0)
                continue;
            field = fieldOfAttribute(attribute.name(), field);
            if (field < 0)
                refuse(QStringLiteral("row %1 has a value for %2, which is no field of the packet")
                           .arg(rowNumber)
                           .arg(quotedRaw(attribute.name(), m_encoding)));
            if (m_rowOfValue[size_t(field)] == rowNumber)
                refuse(QStringLiteral("row %1 has two values for %2").arg(rowNumber).arg(m_fields.at(field).name));
            m_rowOfValue[size_t(field)] = rowNumber;
            // The cell holds a null value: the field's value is made in its place, without a
            // temporary to copy from, and a null value is put back when making it fails.
            QVariant *cell = values + field;
            std::destroy_at(cell);
            try {
                makeFieldValue(cell, field, attribute.value());
            } catch (const CommandError &error) {
                std::construct_at(cell);
                refuse(QStringLiteral("row %1, field %2: %3")
                           .arg(rowNumber)
                           .arg(m_fields.at(field).name, error.message()));
            } catch (...) {
                std::construct_at(cell);
                throw;
            }
        }
    }

    // Makes the field's value in the cell, which holds no value (its old one is destroyed).
    void makeFieldValue(QVariant *cell, int field, const char *raw)
    {
        const FieldDef &definition = m_fields.at(field);
        if (definition.type == FieldType::String || definition.type == FieldType::Memo) {
            const QString &text = m_texts.text(field, raw, m_encoding);
            if (definition.type == FieldType::String && text.size() > definition.size)
                refuse(QStringLiteral("the text is longer than %1 characters").arg(definition.size));
            std::construct_at(cell, text);
            return;
        }
        // Numbers and date-times are plain ASCII; references in them are resolved all the same.
        const QByteArray resolved = std::strchr(raw, '&') ? decodeText(raw, m_encoding).toLatin1() : QByteArray();
        const QByteArrayView text = resolved.isNull() ? QByteArrayView(raw) : QByteArrayView(resolved);
        int number = 0;
        switch (definition.type) {
        case FieldType::Word:
            if (!parseNumber(text, 0, std::numeric_limits<quint16>::max(), number))
                break;
            std::construct_at(cell, number);
            return;
        case FieldType::Integer:
            if (!parseNumber(text, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max(), number))
                break;
            std::construct_at(cell, number);
            return;
        case FieldType::DateTime:
            if (const QDateTime moment = parseDateTime(text); moment.isValid()) {
                std::construct_at(cell, moment);
                return;
            }
            break;
        default:
            break;
        }
        refuse(QStringLiteral("\"%1\" is not a valid %2 value")
                   .arg(quoted(text, m_encoding), definition.type == FieldType::Word ? QStringLiteral("ui2")
                                                  : definition.type == FieldType::Integer
                                                      ? QStringLiteral("i4")
                                                      : QStringLiteral("dateTime")));
    }

    const QList<FieldDef> &m_fields;
    Encoding m_encoding;
    std::vector<QByteArray> m_attributeNames;
    TextCache m_texts;
    std::vector<size_t> m_rowOfValue; // the number of the row that gave the field its last value
};

int lineOfOffset(const QByteArray &bytes, ptrdiff_t offset)
{
    const qsizetype end = std::clamp<qsizetype>(qsizetype(offset), 0, bytes.size());
    return int(std::count(bytes.begin(), bytes.begin() + end, '\n')) + 1;
}

void readPacket(const QList<FieldDef> &fields, QByteArray bytes, const std::function<void(size_t)> &begin,
                const PacketRowVisitor &visit)
{
    const Encoding encoding = prepareEncoding(bytes);
    // pugixml parses in place: the document points into the bytes, which live as long as it does.
    pugi::xml_document document;
    // No entity of a document type declaration is ever expanded: references are resolved here,
    // and a packet that carries a declaration is refused.
    const unsigned options = pugi::parse_minimal | pugi::parse_doctype;
    const pugi::xml_parse_result parsed =
        document.load_buffer_inplace(bytes.data(), size_t(bytes.size()), options, pugi::encoding_utf8);
    if (!parsed)
        refuse(QStringLiteral("the file is not well-formed XML (line %1: %2)")
                   .arg(lineOfOffset(bytes, parsed.offset))
                   .arg(QString::fromUtf8(parsed.description())));

    pugi::xml_node root;
    for (const pugi::xml_node &node : document.children()) {
        if (node.type() == pugi::node_doctype)
            refuse(QStringLiteral("the packet has a document type declaration"));
        if (node.type() != pugi::node_element)
            continue;
        if (root)
            refuse(QStringLiteral("the file holds more than one root element"));
        root = node;
    }
    if (!root || std::strcmp(root.name(), "DATAPACKET") != 0)
        refuse(QStringLiteral("the file is no data packet (its root element is not DATAPACKET)"));
    const pugi::xml_node metadata = root.child("METADATA");
    if (!metadata)
        refuse(QStringLiteral("the packet has no METADATA"));
    const pugi::xml_node fieldList = metadata.child("FIELDS");
    if (!fieldList)
        refuse(QStringLiteral("the packet has no FIELDS"));
    const pugi::xml_node rowData = root.child("ROWDATA");
    if (!rowData)
        refuse(QStringLiteral("the packet has no ROWDATA"));

    RowReader reader(fields, encoding);
    reader.checkFieldList(fieldList);
    reader.readRows(rowData, begin, visit);
}

// Reads the packet, a failure to get memory included.
void readPacketRows(const QList<FieldDef> &fields, QByteArray bytes, const std::function<void(size_t)> &begin,
                    const PacketRowVisitor &visit)
{
    try {
        readPacket(fields, std::move(bytes), begin, visit);
    } catch (const std::bad_alloc &) {
        refuse(QStringLiteral("the packet is too large to read"));
    }
}

// The bytes of a packet file for read, with the file's path in the reason of a failure.
template <typename Read> void readPacketBytes(const QString &filePath, Read &&read)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        refuse(QStringLiteral("Cannot open %1: %2").arg(filePath, file.errorString()));
    try {
        read(file.readAll());
    } catch (const CommandError &error) {
        refuse(QStringLiteral("Cannot read %1 as a data packet: %2").arg(filePath, error.message()));
    }
}

} // namespace

void loadPacket(Table &table, QByteArray bytes)
{
    const size_t width = size_t(table.fields().size());
    std::vector<QVariant> cells;
    readPacketRows(
        table.fields(), std::move(bytes), [&](size_t rowCount) { cells.reserve(rowCount * width); },
        [&](std::span<QVariant> row) {
            cells.insert(cells.end(), std::make_move_iterator(row.begin()), std::make_move_iterator(row.end()));
        });
    if (table.isActive())
        table.emptyDataSet();
    else
        table.createDataSet();
    table.appendRows(std::move(cells));
}

void loadPacketFile(Table &table, const QString &filePath)
{
    readPacketBytes(filePath, [&](QByteArray bytes) { loadPacket(table, std::move(bytes)); });
}

void readPacketFile(const QList<FieldDef> &fields, const QString &filePath, const PacketRowVisitor &visit)
{
    readPacketBytes(filePath, [&](QByteArray bytes) {
        readPacketRows(
            fields, std::move(bytes), [](size_t) {}, visit);
    });
}

} // namespace pelu
