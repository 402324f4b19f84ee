/*
 * Builds the text of a data packet in one byte buffer, with m_at marking where the next byte goes.
 * Each append reserves room for its longest form first and then writes unchecked, so the
 * reservations must never be too small. With a writer, the buffer is emptied and reused at row
 * ends and finish hands over the rest; without one, the bytes gather until take.
 */
#include "packetoutput.h"

#include "codepage.h"

#include <QChar>
#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>

namespace pelu {

namespace {

// The byte of each ASCII character that is written as it is; 0 for one that needs an escape.
constexpr std::array<unsigned char, 0x80> AsciiAsIs = [] {
    std::array<unsigned char, 0x80> bytes{};
    for (unsigned c = 0x20; c < 0x80; ++c)
        bytes[c] = c;
    for (const char special : {'<', '>', '&', '\'', '"', '\\'})
        bytes[size_t(special)] = 0;
    return bytes;
}();

// The reference written at out, at least three digits; returns where it ends.
char *characterReference(char *out, char32_t codePoint)
{
    out = std::copy_n("&#", 2, out);
    // Zeros pad to three digits: 9 gives "&#009;", 92 gives "&#092;".
    if (codePoint < 100)
        out = std::copy_n("00", codePoint < 10 ? 2 : 1, out);
    out = std::to_chars(out, out + 8, quint32(codePoint)).ptr;
    *out = ';';
    return out + 1;
}

} // namespace

PacketOutput::PacketOutput(qsizetype expected)
{
    m_bytes.resize(std::max<qsizetype>(expected, 4096));
    m_at = m_bytes.data();
}

// The extra 4096 bytes leave room for the row that crosses the PieceBytes mark; a longer one makes
// the buffer grow.
PacketOutput::PacketOutput(PieceWriter write) : PacketOutput(PieceBytes + 4096)
{
    m_write = std::move(write);
}

void PacketOutput::appendText(QStringView text)
{
    const CodePage &codePage = CodePage::windows1250();
    // This covers the whole loop: a unit takes at most 8 bytes ("&#65535;"), a surrogate pair at
    // most 10 of its 16.
    makeRoom(text.size() * LongestUnitForm);
    char *out = m_at;
    const char16_t *units = text.utf16();
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = units[i];
        const unsigned char byte = c < 0x80 ? AsciiAsIs[c] : codePage.encode(c);
        if (byte != 0) {
            *out++ = char(byte);
            continue;
        }
        const auto entity = [&out](std::string_view name) { out = std::copy(name.begin(), name.end(), out); };
        switch (c) {
        case u'<':
            entity("&lt;");
            continue;
        case u'>':
            entity("&gt;");
            continue;
        case u'&':
            entity("&amp;");
            continue;
        case u'\'':
            entity("&apos;");
            continue;
        case u'"':
            entity("&quot;");
            continue;
        default:
            break;
        }
        if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(units[i + 1])) {
            out = characterReference(out, QChar::surrogateToUcs4(c, units[i + 1]));
            ++i;
        } else {
            // Controls, the backslash, a character outside the code page, or half a pair.
            out = characterReference(out, QChar::isSurrogate(c) ? char32_t(QChar::ReplacementCharacter) : c);
        }
    }
    m_at = out;
}

void PacketOutput::appendDateTime(const QDateTime &moment)
{
    const QDate date = moment.date();
    const QTime time = moment.time();
    char text[32];
    int length = std::snprintf(text, sizeof text, "%04d%02d%02d", date.year(), date.month(), date.day());
    // Seconds and milliseconds share five digits: 5.007 s becomes "05007".
    if (time != QTime(0, 0))
        length += std::snprintf(text + length, sizeof text - size_t(length), "T%02d:%02d:%05d", time.hour(),
                                time.minute(), time.second() * 1000 + time.msec());
    append(QByteArrayView(text, length));
}

void PacketOutput::finish()
{
    if (m_write)
        flush();
}

// Cuts off the unused room. Nothing may be appended afterwards, as m_at is null.
QByteArray PacketOutput::take()
{
    m_bytes.resize(m_at - m_bytes.data());
    m_at = nullptr;
    return std::move(m_bytes);
}

void PacketOutput::grow(qsizetype bytes)
{
    // Resizing may move the buffer, so the position is kept as an offset. With 4096 bytes used and
    // 5000 wanted, the size becomes 9096, not 8192.
    const qsizetype used = m_at - m_bytes.data();
    m_bytes.resize(std::max(m_bytes.size() * 2, used + bytes));
    m_at = m_bytes.data() + used;
}

void PacketOutput::flush()
{
    // The piece is overwritten by later appends, so the writer must use or copy it before
    // returning.
    m_write(QByteArrayView(m_bytes.data(), m_at - m_bytes.data()));
    m_at = m_bytes.data();
}

} // namespace pelu
