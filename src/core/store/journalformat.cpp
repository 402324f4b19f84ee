#include "journalformat.h"

#include <QDateTime>
#include <QtEndian>
#include <cstring>

namespace pelu::journal {

namespace {

constexpr char kMagic[8] = {'P', 'E', 'L', 'U', 'J', 'R', 'N', 'L'};
constexpr quint32 kFormatVersion = 1;

constexpr std::array<quint32, 256> crcTable()
{
    std::array<quint32, 256> table{};
    for (quint32 byte = 0; byte < 256; ++byte) {
        quint32 crc = byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
        table[byte] = crc;
    }
    return table;
}

constexpr std::array<quint32, 256> kCrcTable = crcTable();

template <typename T> T readLittle(const char *at)
{
    T value;
    std::memcpy(&value, at, sizeof value);
    return qFromLittleEndian(value);
}

} // namespace

quint32 crc32(QByteArrayView bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes)
        crc = kCrcTable[(crc ^ quint8(byte)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

quint32 layoutOf(std::span<const QList<FieldDef>> tables)
{
    QByteArray description;
    Writer writer(description);
    writer.u32(kFormatVersion);
    for (const QList<FieldDef> &fields : tables) {
        writer.u32(quint32(fields.size()));
        for (const FieldDef &field : fields) {
            writer.text(field.name);
            writer.u8(quint8(field.type));
            writer.i32(field.size);
        }
    }
    return crc32(description);
}

QByteArray encodeHeader(const Header &header)
{
    QByteArray bytes(kMagic, sizeof kMagic);
    Writer writer(bytes);
    writer.u32(kFormatVersion);
    writer.u32(header.layout);
    bytes.append(header.store.data(), qsizetype(header.store.size()));
    writer.i64(header.createdMsecs);
    writer.u32(crc32(bytes));
    return bytes;
}

HeaderCheck checkHeader(QByteArrayView bytes, Header &header)
{
    if (bytes.size() < kHeaderSize || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
        return HeaderCheck::NotAJournal;
    if (crc32(bytes.first(kHeaderSize - 4)) != readLittle<quint32>(bytes.data() + kHeaderSize - 4))
        return HeaderCheck::NotAJournal;
    Reader reader(bytes.first(kHeaderSize - 4).sliced(sizeof kMagic));
    if (reader.u32() != kFormatVersion)
        return HeaderCheck::OtherFormat;
    header.layout = reader.u32();
    std::memcpy(header.store.data(), bytes.data() + sizeof kMagic + 8, header.store.size());
    header.createdMsecs = readLittle<qint64>(bytes.data() + sizeof kMagic + 8 + header.store.size());
    return HeaderCheck::Valid;
}

QByteArray frame(QByteArrayView payload)
{
    QByteArray bytes;
    bytes.reserve(kFrameHeadSize + payload.size());
    Writer writer(bytes);
    writer.u32(quint32(payload.size()));
    writer.u32(crc32(payload));
    bytes.append(payload);
    return bytes;
}

Frames completeFrames(QByteArrayView bytes)
{
    Frames frames;
    qsizetype at = 0;
    while (bytes.size() - at >= kFrameHeadSize) {
        const quint32 length = readLittle<quint32>(bytes.data() + at);
        if (qsizetype(length) > bytes.size() - at - kFrameHeadSize)
            break;
        const QByteArrayView payload = bytes.sliced(at + kFrameHeadSize, length);
        if (crc32(payload) != readLittle<quint32>(bytes.data() + at + 4))
            break;
        frames.payloads.push_back(payload);
        at += kFrameHeadSize + length;
    }
    frames.completeSize = at;
    return frames;
}

void Writer::u8(quint8 value)
{
    m_bytes.append(char(value));
}

void Writer::u32(quint32 value)
{
    const quint32 little = qToLittleEndian(value);
    m_bytes.append(reinterpret_cast<const char *>(&little), sizeof little);
}

void Writer::i32(qint32 value)
{
    u32(quint32(value));
}

void Writer::i64(qint64 value)
{
    const quint64 little = qToLittleEndian(quint64(value));
    m_bytes.append(reinterpret_cast<const char *>(&little), sizeof little);
}

void Writer::text(const QString &text)
{
    u32(quint32(text.size()));
    for (const QChar unit : text) {
        const quint16 little = qToLittleEndian(unit.unicode());
        m_bytes.append(reinterpret_cast<const char *>(&little), sizeof little);
    }
}

void Writer::value(FieldType type, const QVariant &value)
{
    if (value.isNull() || (type == FieldType::DateTime && !value.toDateTime().isValid())) {
        u8(0);
        return;
    }
    u8(1);
    switch (type) {
    case FieldType::String:
    case FieldType::Memo:
        text(value.toString());
        break;
    case FieldType::Word:
    case FieldType::Integer:
        i32(value.toInt());
        break;
    case FieldType::DateTime:
        i64(value.toDateTime().toMSecsSinceEpoch());
        break;
    }
}

const char *Reader::take(qsizetype size)
{
    if (!m_ok || size < 0 || size > remaining()) {
        m_ok = false;
        return nullptr;
    }
    const char *at = m_bytes.data() + m_position;
    m_position += size;
    return at;
}

quint8 Reader::u8()
{
    const char *at = take(1);
    return at ? quint8(*at) : 0;
}

quint32 Reader::u32()
{
    const char *at = take(4);
    return at ? readLittle<quint32>(at) : 0;
}

qint32 Reader::i32()
{
    return qint32(u32());
}

qint64 Reader::i64()
{
    const char *at = take(8);
    return at ? qint64(readLittle<quint64>(at)) : 0;
}

QString Reader::text()
{
    const quint32 length = u32();
    if (qsizetype(length) > remaining() / 2) {
        m_ok = false;
        return {};
    }
    const char *at = take(qsizetype(length) * 2);
    if (!at)
        return {};
    QString text(qsizetype(length), Qt::Uninitialized);
    for (quint32 unit = 0; unit < length; ++unit)
        text[qsizetype(unit)] = QChar(readLittle<quint16>(at + 2 * unit));
    return text;
}

QVariant Reader::value(FieldType type)
{
    const quint8 present = u8();
    if (present == 0)
        return {};
    if (present != 1) {
        m_ok = false;
        return {};
    }
    switch (type) {
    case FieldType::String:
    case FieldType::Memo:
        return text();
    case FieldType::Word:
    case FieldType::Integer:
        return i32();
    case FieldType::DateTime:
        return QDateTime::fromMSecsSinceEpoch(i64(), Qt::UTC);
    }
    return {};
}

} // namespace pelu::journal
