#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QStringView>
#include <charconv>
#include <functional>

namespace pelu {

// The bytes of a data packet as they are made, written through a pointer into room made ahead: each
// value first makes room for its longest form, then goes in without a check per byte. Kept whole in
// memory, or handed on a piece at a time to a writer, which keeps a large packet from needing a
// copy of itself in memory.
class PacketOutput
{
public:
    using PieceWriter = std::function<void(QByteArrayView piece)>;

    // Whole in memory, room made for about expected bytes.
    explicit PacketOutput(qsizetype expected);
    // Each piece of about PieceBytes goes to write once a row ends there (see endRow), the rest at finish.
    explicit PacketOutput(PieceWriter write);

    void append(QByteArrayView bytes)
    {
        makeRoom(bytes.size());
        m_at = std::copy(bytes.begin(), bytes.end(), m_at);
    }
    void append(char c)
    {
        makeRoom(1);
        *m_at++ = c;
    }
    // Attribute text in windows-1250, with entities for the XML specials and character references
    // for line breaks, tabs, backslashes, other controls and characters outside the code page.
    void appendText(QStringView text);
    void appendNumber(qint64 number)
    {
        makeRoom(MaxNumberLength);
        m_at = std::to_chars(m_at, m_at + MaxNumberLength, number).ptr;
    }
    // The date, and the time with its milliseconds unless it is midnight.
    void appendDateTime(const QDateTime &moment);

    // A place where a piece may end: the bytes so far go to the writer when they are enough.
    void endRow()
    {
        if (m_write && m_at - m_bytes.data() >= PieceBytes)
            flush();
    }
    // The bytes not yet given to the writer go to it.
    void finish();
    // The bytes kept in memory.
    QByteArray take();

private:
    static constexpr qsizetype PieceBytes = 256 * 1024;
    static constexpr qsizetype MaxNumberLength = 24;
    // The longest form of one UTF-16 code unit: a character reference of five digits.
    static constexpr qsizetype LongestUnitForm = 8;

    void makeRoom(qsizetype bytes)
    {
        if (m_bytes.data() + m_bytes.size() - m_at < bytes)
            grow(bytes);
    }
    void grow(qsizetype bytes);
    void flush();

    PieceWriter m_write;
    QByteArray m_bytes;
    char *m_at;
};

} // namespace pelu
