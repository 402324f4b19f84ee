#include "codepage.h"
#include "commanderror.h"
#include "datapacket.h"
#include "hashbytes.h"
#include "longwork.h"
#include "xmlscanner.h"

#include <QDateTime>
#include <QFile>
#include <QStringDecoder>
#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>

namespace pelu {

namespace {

using Attributes = std::span<const XmlScanner::Attribute>;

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

QString quoted(std::string_view raw, Encoding encoding)
{
    // A character takes at most four bytes: one more character than is quoted shows the cut.
    const std::string_view start = raw.substr(0, size_t(QuotedLength + 1) * 4);
    return quoted(encoding == Encoding::Utf8 ? QString::fromUtf8(start.data(), qsizetype(start.size()))
                                             : CodePage::windows1250().decode(start.data(), qsizetype(start.size())));
}

QByteArray declaredEncoding(std::string_view declaration)
{
    const size_t end = declaration.find("?>");
    if (end == std::string_view::npos)
        return {};
    declaration = declaration.substr(0, end);
    size_t at = declaration.find("encoding");
    if (at == std::string_view::npos)
        return {};
    at += 8;
    while (at < declaration.size() && (declaration[at] == ' ' || declaration[at] == '=' || declaration[at] == '\t'))
        ++at;
    if (at >= declaration.size() || (declaration[at] != '"' && declaration[at] != '\''))
        return {};
    const size_t close = declaration.find(declaration[at], at + 1);
    if (close == std::string_view::npos)
        return {};
    return QByteArray(declaration.data() + at + 1, qsizetype(close - at - 1)).toLower();
}

// Settles the text encoding from a byte order mark or the declaration. A packet in another 8-bit
// encoding that Qt knows is converted to UTF-8 first, into the scanner that then reads it.
Encoding settleEncoding(XmlScanner &input, std::optional<XmlScanner> &converted)
{
    const std::string_view head = input.peek(3);
    if (head.starts_with("\xEF\xBB\xBF")) {
        input.skip(3);
        return Encoding::Utf8;
    }
    if (head.starts_with("\xFF\xFE") || head.starts_with("\xFE\xFF"))
        refuse(QStringLiteral("the packet is in UTF-16, which is not supported"));
    const QByteArray name = input.peek(5).starts_with("<?xml") ? declaredEncoding(input.peekUntil("?>")) : QByteArray();
    if (name.isEmpty() || name == "windows-1250" || name == "cp1250" || name == "x-cp1250")
        return Encoding::Windows1250;
    if (name == "utf-8" || name == "utf8")
        return Encoding::Utf8;
    QStringDecoder decoder(name.constData());
    if (!decoder.isValid())
        refuse(QStringLiteral("the encoding \"%1\" is not supported")
                   .arg(quoted(std::string_view(name.constData(), size_t(name.size())), Encoding::Windows1250)));
    const QString text = decoder.decode(input.takeRest());
    if (decoder.hasError())
        refuse(QStringLiteral("the file holds bytes that are not valid %1").arg(QString::fromLatin1(name)));
    converted.emplace(text.toUtf8());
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
bool needsResolving(std::string_view raw)
{
    for (const char c : raw) {
        if (static_cast<unsigned char>(c) <= '&' && (c == '&' || c == '\r' || c == '\n' || c == '\t'))
            return true;
    }
    return false;
}

// A file in UTF-8 that holds other bytes (windows-1250 letters, most likely) is refused rather than
// read with replacement characters, which the next save would make permanent.
QString decodeText(std::string_view raw, Encoding encoding)
{
    const qsizetype size = qsizetype(raw.size());
    if (encoding == Encoding::Utf8 && !QByteArrayView(raw.data(), size).isValidUtf8())
        refuse(QStringLiteral("the text is not valid UTF-8"));
    QString text = encoding == Encoding::Utf8 ? QString::fromUtf8(raw.data(), size)
                                              : CodePage::windows1250().decode(raw.data(), size);
    return needsResolving(raw) ? resolveReferences(text) : text;
}

// Texts repeat from row to row (names of configurations, row kinds, owners): each field keeps the
// short texts it decoded last in slots chosen by a hash of their bytes, and a repeat shares the string.
// A field whose texts do not repeat (key identifiers) soon stops looking, and tries again now and then.
class TextCache
{
public:
    explicit TextCache(qsizetype fieldCount) : m_fields(size_t(fieldCount)) {}

    // The text stays valid until the next call for the same field.
    const QString &text(int field, std::string_view raw, Encoding encoding)
    {
        FieldTexts &texts = m_fields[size_t(field)];
        if (raw.size() > MaxCachedBytes || texts.bypass > 0) {
            texts.bypass -= texts.bypass > 0 ? 1 : 0;
            texts.uncached = decodeText(raw, encoding);
            return texts.uncached;
        }
        if (texts.recent.empty())
            texts.recent.resize(SlotsPerField);
        Slot &slot = texts.recent[hashBytes(raw.data(), raw.size()) & (SlotsPerField - 1)];
        if (slot.size == raw.size() && std::memcmp(slot.raw, raw.data(), raw.size()) == 0) {
            ++texts.hits;
            return slot.text;
        }
        if (++texts.misses == TrialLength) {
            if (texts.hits < TrialLength / 8)
                texts.bypass = BypassLength;
            texts.hits = texts.misses = 0;
        }
        slot.text = decodeText(raw, encoding);
        std::memcpy(slot.raw, raw.data(), raw.size());
        slot.size = raw.size();
        return slot.text;
    }

private:
    static constexpr size_t SlotsPerField = 256;
    static constexpr size_t MaxCachedBytes = 64;
    static constexpr int TrialLength = 256;
    static constexpr int BypassLength = 16 * 1024;

    struct Slot
    {
        size_t size = MaxCachedBytes + 1; // no text yet
        QString text;
        char raw[MaxCachedBytes];
    };

    struct FieldTexts
    {
        std::vector<Slot> recent;
        int hits = 0;
        int misses = 0;
        int bypass = 0; // texts still to decode without looking
        QString uncached;
    };

    std::vector<FieldTexts> m_fields;
};

// Numbers: decimal digits, an integer may carry a minus sign.
bool parseNumber(std::string_view text, qint64 minimum, qint64 maximum, int &number)
{
    size_t at = 0;
    const bool negative = !text.empty() && text[0] == '-' && minimum < 0;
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

int digitsAt(std::string_view text, size_t at, size_t count)
{
    int value = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (i >= text.size() || text[i] < '0' || text[i] > '9')
            return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// "20240131" or "20240131T12:34:56000" (seconds times 1000 plus milliseconds); two-digit seconds
// are taken as whole seconds. Held as the store holds date-times, never shifted by a time zone.
QDateTime parseDateTime(std::string_view text)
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

// The value of an element's first attribute of that name; nothing when it has none.
std::optional<std::string_view> attributeValue(Attributes attributes, std::string_view name)
{
    for (const XmlScanner::Attribute &attribute : attributes) {
        if (attribute.name == name)
            return attribute.value;
    }
    return std::nullopt;
}

// A number attribute of the field list as XML readers commonly take one: blanks, a sign and the
// digits that follow; -1 when the attribute is missing.
int attributeNumber(Attributes attributes, std::string_view name)
{
    const std::optional<std::string_view> value = attributeValue(attributes, name);
    if (!value)
        return -1;
    std::string_view text = *value;
    while (!text.empty() && (text[0] == ' ' || text[0] == '\t' || text[0] == '\r' || text[0] == '\n'))
        text.remove_prefix(1);
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '-' || text[0] == '+'))
        text.remove_prefix(1);
    qint64 number = 0;
    for (size_t at = 0; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
        number = std::min<qint64>(number * 10 + (text[at] - '0'), std::numeric_limits<int>::max());
    return int(negative ? -number : number);
}

FieldType packetFieldType(Attributes field, const QString &name, Encoding encoding)
{
    const std::string_view type = attributeValue(field, "fieldtype").value_or("");
    if (type == "string")
        return FieldType::String;
    if (type == "ui2")
        return FieldType::Word;
    if (type == "i4")
        return FieldType::Integer;
    if (type == "dateTime")
        return FieldType::DateTime;
    if (type == "bin.hex" && attributeValue(field, "SUBTYPE") == "Text")
        return FieldType::Memo;
    refuse(QStringLiteral("the field %1 has the type \"%2\", which this table does not use")
               .arg(name, quoted(type, encoding)));
}

// Reads the packet's FIELD and ROW elements into rows of the table's fields.
class RowReader
{
public:
    RowReader(const QList<FieldDef> &fields, Encoding encoding)
        : m_fields(fields), m_encoding(encoding), m_texts(fields.size()), m_rowOfValue(size_t(fields.size()), 0)
    {
        for (const FieldDef &field : fields)
            m_attributeNames.push_back(field.name.toStdString());
    }

    // One FIELD of the packet's field list, which must be the table's: the same names with the
    // same types and widths.
    void addField(Attributes field)
    {
        const QString name = fieldName(field);
        const int index = fieldNamed(name);
        if (index < 0)
            refuse(QStringLiteral("the packet has the field %1, which this table does not have")
                       .arg(name.isEmpty() ? QStringLiteral("without a name") : quoted(name)));
        if (m_listed.contains(name))
            refuse(QStringLiteral("the packet lists the field %1 twice").arg(name));
        m_listed.append(name);
        const FieldDef &expected = m_fields.at(index);
        if (packetFieldType(field, name, m_encoding) != expected.type)
            refuse(QStringLiteral("the field %1 has another type than this table's").arg(name));
        if (expected.type == FieldType::String && attributeNumber(field, "WIDTH") != expected.size)
            refuse(QStringLiteral("the field %1 has another width than %2").arg(name).arg(expected.size));
    }

    // At the end of the field list: every field of the table is in it.
    void checkFieldList() const
    {
        for (const FieldDef &field : m_fields) {
            if (!m_listed.contains(field.name))
                refuse(QStringLiteral("the packet has no field %1").arg(field.name));
        }
    }

    // The values of the next ROW into values, one per field; a field the row leaves out is null.
    // Texts stay valid until the next row.
    void readRow(Attributes row, CellView *values)
    {
        ++m_rowNumber;
        std::fill(values, values + m_fields.size(), CellView());
        int field = -1;
        for (const XmlScanner::Attribute &attribute : row) {
            if (attribute.name == "RowState")
                continue;
            field = fieldOfAttribute(attribute.name, field);
            if (field < 0)
                refuse(QStringLiteral("row %1 has a value for %2, which is no field of the packet")
                           .arg(m_rowNumber)
                           .arg(quoted(attribute.name, m_encoding)));
            if (m_rowOfValue[size_t(field)] == m_rowNumber)
                refuse(QStringLiteral("row %1 has two values for %2").arg(m_rowNumber).arg(m_fields.at(field).name));
            m_rowOfValue[size_t(field)] = m_rowNumber;
            try {
                values[field] = fieldValue(field, attribute.value);
            } catch (const CommandError &error) {
                refuse(QStringLiteral("row %1, field %2: %3")
                           .arg(m_rowNumber)
                           .arg(m_fields.at(field).name, error.message()));
            }
        }
    }

private:
    QString fieldName(Attributes field) const
    {
        try {
            return decodeText(attributeValue(field, "attrname").value_or(""), m_encoding);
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
    int fieldOfAttribute(std::string_view name, int after) const
    {
        const int count = int(m_attributeNames.size());
        for (int step = 1; step <= count; ++step) {
            const int field = (after + step) % count;
            if (m_attributeNames[size_t(field)] == name)
                return field;
        }
        return -1;
    }

    // The field's value of the raw attribute text; a text stays valid until the field's next value.
    CellView fieldValue(int field, std::string_view raw)
    {
        const FieldDef &definition = m_fields.at(field);
        if (definition.type == FieldType::String || definition.type == FieldType::Memo) {
            const QString &text = m_texts.text(field, raw, m_encoding);
            if (definition.type == FieldType::String && text.size() > definition.size)
                refuse(QStringLiteral("the text is longer than %1 characters").arg(definition.size));
            return {false, text, 0};
        }
        // Numbers and date-times are plain ASCII; references in them are resolved all the same.
        const QByteArray resolved =
            raw.find('&') != std::string_view::npos ? decodeText(raw, m_encoding).toLatin1() : QByteArray();
        const std::string_view text =
            resolved.isNull() ? raw : std::string_view(resolved.constData(), size_t(resolved.size()));
        int number = 0;
        switch (definition.type) {
        case FieldType::Word:
            if (!parseNumber(text, 0, std::numeric_limits<quint16>::max(), number))
                break;
            return {false, {}, number};
        case FieldType::Integer:
            if (!parseNumber(text, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max(), number))
                break;
            return {false, {}, number};
        case FieldType::DateTime:
            if (const QDateTime moment = parseDateTime(text); moment.isValid())
                return {false, {}, moment.toMSecsSinceEpoch()};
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
    std::vector<std::string> m_attributeNames;
    TextCache m_texts;
    QStringList m_listed; // the fields of the packet's list so far
    size_t m_rowNumber = 0;
    std::vector<size_t> m_rowOfValue; // the number of the row that gave the field its last value
};

// The elements of a packet that carry its content: the root DATAPACKET, its first METADATA with
// that one's first FIELDS, and its first ROWDATA. Other elements are passed over.
enum class Part { Other, Root, Metadata, Fields, RowData };

void readPacket(const QList<FieldDef> &fields, XmlScanner &file, const PacketRowVisitor &visit)
{
    std::optional<XmlScanner> converted;
    const Encoding encoding = settleEncoding(file, converted);
    XmlScanner &input = converted ? *converted : file;
    RowReader reader(fields, encoding);
    std::vector<CellView> values(size_t(fields.size()));
    std::vector<Part> open;
    bool rootSeen = false;
    bool metadataSeen = false;
    bool fieldsSeen = false;
    bool rowDataSeen = false;
    LongWork work;
    for (;;) {
        switch (input.next()) {
        case XmlScanner::Token::DocumentType:
            // No entity of a document type declaration is ever expanded: references are resolved
            // here, and a packet that carries a declaration is refused.
            refuse(QStringLiteral("the packet has a document type declaration"));
        case XmlScanner::Token::StartTag: {
            const std::string_view name = input.name();
            Part part = Part::Other;
            switch (open.empty() ? Part::Other : open.back()) {
            case Part::Other:
                if (!open.empty())
                    break;
                if (std::exchange(rootSeen, true))
                    refuse(QStringLiteral("the file holds more than one root element"));
                if (name != "DATAPACKET")
                    refuse(QStringLiteral("the file is no data packet (its root element is not DATAPACKET)"));
                part = Part::Root;
                break;
            case Part::Root:
                if (name == "METADATA" && !std::exchange(metadataSeen, true))
                    part = Part::Metadata;
                else if (name == "ROWDATA" && !std::exchange(rowDataSeen, true))
                    part = Part::RowData;
                break;
            case Part::Metadata:
                if (name == "FIELDS" && !std::exchange(fieldsSeen, true))
                    part = Part::Fields;
                break;
            case Part::Fields:
                if (name != "FIELD")
                    refuse(QStringLiteral("FIELDS holds an element %1").arg(quoted(name, encoding)));
                reader.addField(input.attributes());
                break;
            case Part::RowData:
                if (name != "ROW")
                    refuse(QStringLiteral("ROWDATA holds an element %1").arg(quoted(name, encoding)));
                reader.readRow(input.attributes(), values.data());
                visit(values);
                work.step();
                break;
            }
            open.push_back(part);
            break;
        }
        case XmlScanner::Token::EndTag:
            if (open.back() == Part::Fields)
                reader.checkFieldList();
            open.pop_back();
            break;
        case XmlScanner::Token::End:
            if (!metadataSeen)
                refuse(QStringLiteral("the packet has no METADATA"));
            if (!fieldsSeen)
                refuse(QStringLiteral("the packet has no FIELDS"));
            if (!rowDataSeen)
                refuse(QStringLiteral("the packet has no ROWDATA"));
            return;
        }
    }
}

// Reads the packet, a failure to get memory included.
void readPacketRows(const QList<FieldDef> &fields, XmlScanner &input, const PacketRowVisitor &visit)
{
    try {
        readPacket(fields, input, visit);
    } catch (const std::bad_alloc &) {
        refuse(QStringLiteral("the packet is too large to read"));
    }
}

// Reads a packet file a piece at a time, with the file's path in the reason of a failure; with a
// hash, hashes every byte of the file as it goes.
void readPacketFileRows(const QList<FieldDef> &fields, const QString &filePath, const PacketRowVisitor &visit,
                        ContentHash *hash)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        refuse(QStringLiteral("Cannot open %1: %2").arg(filePath, file.errorString()));
    try {
        if (!hash) {
            XmlScanner input(file);
            readPacketRows(fields, input, visit);
            return;
        }
        HashingReader hashed(file);
        XmlScanner input(hashed);
        readPacketRows(fields, input, visit);
        if (!hashed.readToEnd())
            refuse(QStringLiteral("the file cannot be read: %1").arg(hashed.errorString()));
        *hash = hashed.result();
    } catch (const CommandError &error) {
        refuse(QStringLiteral("Cannot read %1 as a data packet: %2").arg(filePath, error.message()));
    }
}

// The rows of a packet into the table, which keeps what it held when the packet is refused.
template <typename Read> void loadRows(Table &table, Read &&read)
{
    TableColumns rows(table.fields());
    BatchedRows batched(rows);
    read(table.fields(), [&](std::span<const CellView> row) { batched.append(row); });
    batched.flush();
    if (table.isActive())
        table.emptyDataSet();
    else
        table.createDataSet();
    table.appendRows(std::move(rows));
}

} // namespace

void loadPacket(Table &table, QByteArray bytes)
{
    XmlScanner input(std::move(bytes));
    loadRows(table, [&](const QList<FieldDef> &fields, const PacketRowVisitor &visit) {
        readPacketRows(fields, input, visit);
    });
}

void loadPacketFile(Table &table, const QString &filePath, ContentHash *hash)
{
    loadRows(table, [&](const QList<FieldDef> &fields, const PacketRowVisitor &visit) {
        readPacketFileRows(fields, filePath, visit, hash);
    });
}

void readPacketFile(const QList<FieldDef> &fields, const QString &filePath, const PacketRowVisitor &visit,
                    ContentHash *hash)
{
    readPacketFileRows(fields, filePath, visit, hash);
}

} // namespace pelu
