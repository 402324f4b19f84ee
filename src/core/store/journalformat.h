#pragma once

#include "table.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QVariant>
#include <array>
#include <optional>
#include <span>
#include <vector>

namespace pelu {

// The bytes of the recovery journal: a header naming the store and the tables' layout, then one
// entry after the other, each framed by its length and a CRC-32 so that an entry cut short by a
// kill, or bytes that are no entry, are found. Numbers are little-endian.
namespace journal {

using StoreIdentity = std::array<char, 32>;

// An entry's payload: the time of its first change (milliseconds since the epoch, UTC), the number
// of operations, then each operation: its kind, the table's number, and what the kind needs.
enum class Op : quint8 {
    Add = 1, // u8 logged, i32 first row id, u32 row count, the rows' values
    Edit,    // i32 row id, the row's values
    Remove,  // i32 row id
    Undo,    // i64 change id
    Merge,
    Clear,
    Index,      // the index field names
    RemoveRows, // u32 row count, i32 each row's id, in the order they were deleted
    Label,      // the text naming what makes the changes after it in the entry (table number 0)
};

struct Header
{
    StoreIdentity store{};   // the store files as they were loaded
    quint32 layout = 0;      // the working tables' fields
    qint64 createdMsecs = 0; // since the epoch, UTC
};

inline constexpr qsizetype kHeaderSize = 8 + 4 + 4 + 32 + 8 + 4;
// Frame: length and CRC-32 of the payload, then the payload.
inline constexpr qsizetype kFrameHeadSize = 8;

QByteArray encodeHeader(const Header &header);
enum class HeaderCheck { Valid, NotAJournal, OtherFormat };
HeaderCheck checkHeader(QByteArrayView bytes, Header &header);

// A frame is built in place: kFrameHeadSize bytes left for its head, then its payload; sealFrame
// fills the head in.
void sealFrame(QByteArray &frame);
// The payloads of the complete, undamaged frames from the start of bytes, up to the first that is
// cut short or fails its check; completeSize is the length they take.
struct Frames
{
    std::vector<QByteArrayView> payloads;
    qsizetype completeSize = 0;
};
Frames completeFrames(QByteArrayView bytes);

// The CRC-32 of zip and PNG, from zlib.
quint32 crc32(QByteArrayView bytes);
// Names a list of tables' fields (names, types, widths), so that a journal written for other tables
// is never applied.
quint32 layoutOf(std::span<const QList<FieldDef>> tables);

// Appends numbers, texts and field values to a byte array.
class Writer
{
public:
    explicit Writer(QByteArray &bytes) : m_bytes(bytes) {}
    void u8(quint8 value);
    void u32(quint32 value);
    void i32(qint32 value);
    void i64(qint64 value);
    void i32s(std::span<const int> values);
    void text(QStringView text);
    // One value of a field of this type; null is kept apart from every value.
    void value(FieldType type, const QVariant &value);

private:
    // The bytes made longer by size; where the new ones start.
    char *extend(qsizetype size);

    QByteArray &m_bytes;
};

// Reads what Writer wrote; every read is checked against the end, and a value that cannot be read
// leaves ok() false (and reads give zero or null from then on).
class Reader
{
public:
    explicit Reader(QByteArrayView bytes) : m_bytes(bytes) {}
    quint8 u8();
    quint32 u32();
    qint32 i32();
    qint64 i64();
    // count numbers written by i32s; empty, with ok() false, when fewer bytes are left.
    std::vector<int> i32s(quint32 count);
    QString text();
    QVariant value(FieldType type);
    bool ok() const { return m_ok; }
    bool atEnd() const { return m_position == m_bytes.size(); }
    qsizetype remaining() const { return m_bytes.size() - m_position; }

private:
    const char *take(qsizetype size);

    QByteArrayView m_bytes;
    qsizetype m_position = 0;
    bool m_ok = true;
};

} // namespace journal
} // namespace pelu
