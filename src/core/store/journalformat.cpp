/*
 * Lays out the journal's header, frames and values as bytes and takes them apart again. Writer
 * appends to a byte array and Reader walks a view in step with it, so a change to one side's
 * layout needs the same change on the other, and a new kFormatVersion. A frame's payload is
 * written after room for its head, then sealed; on reading, completeFrames finds the intact
 * payloads and a Reader takes each apart. Damage is reported through ok(), HeaderCheck or a
 * shorter completeSize, not by exceptions.
 */
#include "journalformat.h"

#include <QDateTime>
#include <QtEndian>
#include <cstring>
#include <zlib.h>

namespace pelu::journal {

namespace {

constexpr char kMagic[8] = {'P', 'E', 'L', 'U', 'J', 'R', 'N', 'L'};
constexpr quint32 kFormatVersion = 1;

template <typename T> T readLittle(const char *at)
{
    return qFromLittleEndian<T>(at);
}

// What a value holds as T: the held object itself when it is one, otherwise its conversion, kept in
// spare.
template <typename T> const T &heldAs(const QVariant &value, T &spare)
{
    // The result refers into value or into spare, so both must live as long as it is used.
    if (value.metaType() == QMetaType::fromType<T>())
        return *static_cast<const T *>(value.constData());
    spare = value.value<T>();
    return spare;
}

// Length and UTF-16 units, 4 + 2 * length bytes from at on.
void putText(char *at, QStringView text)
{
    qToLittleEndian(quint32(text.size()), at);
    if (!text.isEmpty())
        qToLittleEndian<quint16>(text.utf16(), text.size(), at + 4);
}

} // namespace

quint32 crc32(QByteArrayView bytes)
{
    return quint32(
        ::crc32_z(::crc32_z(0, nullptr, 0), reinterpret_cast<const Bytef *>(bytes.data()), size_t(bytes.size())));
}

quint32 layoutOf(std::span<const QList<FieldDef>> tables)
{
    QByteArray description;
    Writer writer(description);
    // The format version is part of the description, so a new version changes every layout number
    // too.
    writer.u32(kFormatVersion);
    for (const QList<FieldDef> &fields : tables) {
        // The field count, and the length before each name, keep neighbours apart: a field moved
        // from the end of one table to the start of the next gives other bytes.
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
    // Covers the 56 bytes before it (8 + 4 + 4 + 32 + 8), which brings the header to kHeaderSize,
    // 60.
    writer.u32(crc32(bytes));
    return bytes;
}

HeaderCheck checkHeader(QByteArrayView bytes, Header &header)
{
    if (bytes.size() < kHeaderSize || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
        return HeaderCheck::NotAJournal;
    // The checksum comes before the version, so OtherFormat means an intact header of another
    // version, not a damaged one. The caller's header is written to only once both have passed.
    if (crc32(bytes.first(kHeaderSize - 4)) != readLittle<quint32>(bytes.data() + kHeaderSize - 4))
        return HeaderCheck::NotAJournal;
    Reader reader(bytes.first(kHeaderSize - 4).sliced(sizeof kMagic));
    if (reader.u32() != kFormatVersion)
        return HeaderCheck::OtherFormat;
    header.layout = reader.u32();
    // Reader has no call for raw bytes, so these two are found by offset: the identity at 16,
    // after the magic, version and layout, and the time at 48.
    std::memcpy(header.store.data(), bytes.data() + sizeof kMagic + 8, header.store.size());
    header.createdMsecs = readLittle<qint64>(bytes.data() + sizeof kMagic + 8 + header.store.size());
    return HeaderCheck::Valid;
}

void sealFrame(QByteArray &frame)
{
    // The frame must already hold its head's bytes; the checksum covers the payload alone, not the
    // length.
    const QByteArrayView payload = QByteArrayView(frame).sliced(kFrameHeadSize);
    char *head = frame.data();
    qToLittleEndian(quint32(payload.size()), head);
    qToLittleEndian(crc32(payload), head + 4);
}

Frames completeFrames(QByteArrayView bytes)
{
    Frames frames;
    qsizetype at = 0;
    while (bytes.size() - at >= kFrameHeadSize) {
        const quint32 length = readLittle<quint32>(bytes.data() + at);
        // The loop leaves at least a head's bytes, so the right side is never negative: with 20
        // bytes left, a payload may take up to 12.
        if (qsizetype(length) > bytes.size() - at - kFrameHeadSize)
            break;
        const QByteArrayView payload = bytes.sliced(at + kFrameHeadSize, length);
        if (crc32(payload) != readLittle<quint32>(bytes.data() + at + 4))
            break;
        // A view into bytes, not a copy: the caller keeps bytes alive and unchanged while the
        // payloads are in use.
        frames.payloads.push_back(payload);
        at += kFrameHeadSize + length;
    }
    frames.completeSize = at;
    return frames;
}

char *Writer::extend(qsizetype size)
{
    const qsizetype at = m_bytes.size();
    m_bytes.resize(at + size); // the capacity grows geometrically
    // Good only until the next extend, which may move the bytes.
    return m_bytes.data() + at;
}

void Writer::u8(quint8 value)
{
    *extend(1) = char(value);
}

void Writer::u32(quint32 value)
{
    qToLittleEndian(value, extend(4));
}

void Writer::i32(qint32 value)
{
    u32(quint32(value));
}

void Writer::i64(qint64 value)
{
    qToLittleEndian(quint64(value), extend(8));
}

void Writer::i32s(std::span<const int> values)
{
    static_assert(sizeof(int) == sizeof(qint32));
    // The count is not written here; whoever writes the list puts it in front, since Reader::i32s
    // has to be told it.
    qToLittleEndian<qint32>(values.data(), qsizetype(values.size()), extend(4 * qsizetype(values.size())));
}

void Writer::text(QStringView text)
{
    putText(extend(4 + 2 * text.size()), text);
}

void Writer::value(FieldType type, const QVariant &value)
{
    // The mark 1 before a value, 0 for null.
    if (!value.isNull()) {
        switch (type) {
        case FieldType::String:
        case FieldType::Memo: {
            QString spare;
            const QString &text = heldAs(value, spare);
            // Mark, length and units are made room for in one step: "ab" takes 1 + 4 + 4 = 9
            // bytes.
            char *at = extend(1 + 4 + 2 * text.size());
            *at = 1;
            putText(at + 1, text);
            return;
        }
        case FieldType::Word:
        case FieldType::Integer: {
            char *at = extend(1 + 4);
            *at = 1;
            qToLittleEndian(quint32(value.value<int>()), at + 1);
            return;
        }
        case FieldType::DateTime: {
            QDateTime spare;
            const QDateTime &time = heldAs(value, spare);
            // An invalid date-time leaves before any byte is added and is written as null.
            if (!time.isValid())
                break;
            char *at = extend(1 + 8);
            *at = 1;
            qToLittleEndian(quint64(time.toMSecsSinceEpoch()), at + 1);
            return;
        }
        }
    }
    u8(0);
}

const char *Reader::take(qsizetype size)
{
    // The first failure sticks and the position stays put, so callers may make several reads and
    // check ok() once after them.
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

std::vector<int> Reader::i32s(quint32 count)
{
    // Checked before the vector is made, so that a damaged count cannot ask for a huge allocation;
    // 10 bytes left allow at most 2 numbers.
    if (qsizetype(count) > remaining() / 4) {
        m_ok = false;
        return {};
    }
    const char *at = take(4 * qsizetype(count));
    if (!at)
        return {};
    std::vector<int> values(count);
    qFromLittleEndian<qint32>(at, qsizetype(count), values.data());
    return values;
}

QString Reader::text()
{
    const quint32 length = u32();
    // The length counts UTF-16 units of two bytes each: 10 bytes left allow at most 5.
    if (qsizetype(length) > remaining() / 2) {
        m_ok = false;
        return {};
    }
    const char *at = take(qsizetype(length) * 2);
    if (!at)
        return {};
    QString text(qsizetype(length), Qt::Uninitialized);
    qFromLittleEndian<quint16>(at, qsizetype(length), text.data());
    return text;
}

QVariant Reader::value(FieldType type)
{
    const quint8 present = u8();
    // A failed read gives 0 as well, so only ok() tells a written null from bytes that ran out.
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
        // The milliseconds are taken as UTC, so a date-time held in UTC comes back with the same
        // date and time of day.
        return QDateTime::fromMSecsSinceEpoch(i64(), Qt::UTC);
    }
    return {};
}

} // namespace pelu::journal
