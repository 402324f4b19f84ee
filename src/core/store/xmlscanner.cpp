/*
 * Splits XML bytes into start tags, end tags and a document type token, on demand and without
 * holding a whole device's content. The unread bytes lie in m_buffer between m_position and m_end;
 * fill moves them to the front and reads more behind them. next looks for a "<" and lets
 * scanMarkup try the markup there; when its end is not in the buffer yet, next fills and scans it
 * again from the "<". Names and attribute values are views into the buffer, so they must be used
 * before the next call that reads or moves on.
 */
#include "xmlscanner.h"

#include "commanderror.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace pelu {

namespace {

constexpr qsizetype PieceSize = 256 * 1024;

// Bit flags, so one table lookup tests a byte: a letter is both NameStart and NamePart (6), a
// digit only NamePart (4).
enum CharacterClass : unsigned char { Other = 0, Space = 1, NameStart = 2, NamePart = 4 };

constexpr std::array<unsigned char, 256> characterClasses()
{
    std::array<unsigned char, 256> classes{};
    for (unsigned c : {' ', '\t', '\r', '\n'})
        classes[c] = Space;
    for (unsigned c = 0; c < 256; ++c) {
        // Bytes from 0x80 on count as name characters, which lets UTF-8 names through without
        // decoding them.
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80)
            classes[c] = NameStart | NamePart;
        else if ((c >= '0' && c <= '9') || c == '-' || c == '.')
            classes[c] = NamePart;
    }
    return classes;
}

constexpr std::array<unsigned char, 256> Classes = characterClasses();

bool is(char c, CharacterClass kind)
{
    // Plain char may be signed; without the cast a byte such as 0xC5 would give a negative index.
    return Classes[static_cast<unsigned char>(c)] & kind;
}

const char *skipSpace(const char *at, const char *end)
{
    while (at < end && is(*at, Space))
        ++at;
    return at;
}

const char *skipName(const char *at, const char *end)
{
    while (at < end && is(*at, NamePart))
        ++at;
    return at;
}

// Packets hold few line breaks (values write theirs as references): found one by one, quickly.
qsizetype lineBreaks(const char *from, const char *to)
{
    qsizetype count = 0;
    while ((from = static_cast<const char *>(std::memchr(from, '\n', size_t(to - from))))) {
        ++count;
        ++from;
    }
    return count;
}

bool startsWith(const char *at, const char *end, std::string_view text)
{
    return size_t(end - at) >= text.size() && std::memcmp(at, text.data(), text.size()) == 0;
}

} // namespace

XmlScanner::XmlScanner(QIODevice &device) : m_device(&device) {}

XmlScanner::XmlScanner(QByteArray bytes) : m_buffer(std::move(bytes)), m_inputEnded(true)
{
    endAtNul(0, m_buffer.size());
}

// Cuts the input at the first NUL among the newly added bytes; earlier ones were searched when
// they came in. Setting m_inputEnded makes fill refuse to read on, so what follows the NUL is
// never scanned.
void XmlScanner::endAtNul(qsizetype from, qsizetype end)
{
    const char *data = m_buffer.constData();
    const char *nul = static_cast<const char *>(std::memchr(data + from, '\0', size_t(end - from)));
    m_end = nul ? nul - data : end;
    if (nul)
        m_inputEnded = m_endsAtNul = true;
}

// Returns all that is held, which can be more than count, or less when the input ends first.
std::string_view XmlScanner::peek(qsizetype count)
{
    while (m_end - m_position < count && fill()) {
    }
    return std::string_view(m_buffer.constData() + m_position, size_t(m_end - m_position));
}

std::string_view XmlScanner::peekUntil(std::string_view marker)
{
    for (;;) {
        const std::string_view held(m_buffer.constData() + m_position, size_t(m_end - m_position));
        // The view is made anew because even a fill that reads nothing can have moved the held
        // bytes.
        if (held.find(marker) != std::string_view::npos || !fill())
            return std::string_view(m_buffer.constData() + m_position, size_t(m_end - m_position));
    }
}

void XmlScanner::skip(qsizetype count)
{
    // Stops at the end of the held bytes and reads no more, so callers peek far enough first.
    m_position = std::min(m_position + count, m_end);
}

QByteArray XmlScanner::takeRest()
{
    while (fill()) {
    }
    QByteArray rest = m_buffer.sliced(m_position, m_end - m_position);
    m_position = m_end;
    return rest;
}

// Makes room and reads once, returning false when the input is at its end. Any pointer or view
// into the buffer is invalid afterwards, since bytes move and the buffer may be reallocated.
bool XmlScanner::fill()
{
    if (m_inputEnded)
        return false;
    // The bytes before the current place are done with: the held rest moves to the front.
    m_lines += lineBreaks(m_buffer.constData(), m_buffer.constData() + m_position);
    const qsizetype held = m_end - m_position;
    if (m_position > 0 && held > 0)
        std::memmove(m_buffer.data(), m_buffer.constData() + m_position, size_t(held));
    m_position = 0;
    // With a 256 KiB buffer and 100000 bytes held, 162144 are free, over the 131072 limit, and the
    // size stays. With 200000 held only 62144 are free, and the buffer grows to 524288.
    m_end = held;
    // A token that fills most of the buffer doubles it, so that reading it whole stays linear.
    if (m_buffer.size() - held < PieceSize / 2)
        m_buffer.resize(std::max(2 * m_buffer.size(), held + PieceSize));
    const qint64 count = m_device->read(m_buffer.data() + m_end, m_buffer.size() - m_end);
    if (count < 0)
        throw CommandError(QStringLiteral("the file cannot be read: %1").arg(m_device->errorString()));
    // A short read is normal; only zero bytes count as the end.
    if (count == 0) {
        m_inputEnded = true;
        return false;
    }
    endAtNul(m_end, m_end + count);
    return true;
}

void XmlScanner::fail(const char *at, const char *description) const
{
    const qsizetype line = m_lines + lineBreaks(m_buffer.constData(), std::min(at, m_buffer.constData() + m_end)) + 1;
    throw CommandError(
        QStringLiteral("the file is not well-formed XML (line %1: %2)").arg(line).arg(QLatin1String(description)));
}

XmlScanner::Token XmlScanner::next()
{
    m_attributes.clear();
    if (m_emptyElementOpen) {
        m_emptyElementOpen = false;
        return Token::EndTag; // the name is the start tag's, still in the buffer
    }
    for (;;) {
        // Taken afresh on each round, as a fill in the round before may have moved the bytes.
        const char *data = m_buffer.constData();
        const char *at = data + m_position;
        const char *end = data + m_end;
        // Text is skipped.
        const char *tag = static_cast<const char *>(std::memchr(at, '<', size_t(end - at)));
        if (!tag) {
            // Text without a "<" is given up at once, so long text does not make the buffer grow.
            m_position = m_end;
            if (fill())
                continue;
            // Inside the root a NUL byte is a fault; after it, it ends the document.
            if (m_endsAtNul && !m_rootEnded)
                fail(end, "a NUL byte");
            if (!m_open.empty())
                fail(end, "the file ends inside an element");
            if (!m_rootSeen)
                fail(end, "no root element");
            return Token::End;
        }
        // Kept on the "<" until the markup is complete: fill then preserves it from its first byte
        // for the new scan.
        m_position = tag - data;
        Token token = Token::End;
        switch (scanMarkup(token)) {
        case Scan::Token:
            return token;
        case Scan::Skipped:
            break;
        case Scan::Incomplete:
            if (!fill())
                fail(m_buffer.constData() + m_end, m_endsAtNul ? "a NUL byte" : "the file ends inside a tag");
            break;
        }
    }
}

XmlScanner::Scan XmlScanner::scanMarkup(Token &token)
{
    const char *at = m_buffer.constData() + m_position;
    const char *end = m_buffer.constData() + m_end;
    // The byte after the "<" decides the kind of markup, so it has to be there.
    if (end - at < 2)
        return Scan::Incomplete;
    switch (at[1]) {
    case '/':
        token = Token::EndTag;
        return scanEndTag(at, end);
    case '?':
        return skipPast(at + 2, end, "?>");
    case '!':
        if (startsWith(at, end, "<!--"))
            return skipPast(at + 4, end, "-->");
        if (startsWith(at, end, "<![CDATA["))
            return skipPast(at + 9, end, "]]>");
        // The position stays on the "<", so next would give this token again until the caller has
        // skipped the declaration.
        if (startsWith(at, end, "<!DOCTYPE")) {
            token = Token::DocumentType;
            return Scan::Token;
        }
        // The two longer openers have 9 bytes each. Fewer bytes, such as "<!DOC" at the buffer's
        // end, may still become one; with 9 or more nothing is left to match, and fail throws
        // instead of running into the default case.
        if (end - at < 9)
            return Scan::Incomplete;
        fail(at, "markup that is no comment, CDATA section or declaration");
    default:
        token = Token::StartTag;
        return scanStartTag(at, end);
    }
}

XmlScanner::Scan XmlScanner::skipPast(const char *from, const char *end, std::string_view terminator)
{
    // The search begins behind the opener, so the dashes of "<!-->" do not also close the comment.
    const std::string_view rest(from, size_t(end - from));
    const size_t found = rest.find(terminator);
    if (found == std::string_view::npos)
        return Scan::Incomplete;
    m_position = (from + found + terminator.size()) - m_buffer.constData();
    return Scan::Skipped;
}

XmlScanner::Scan XmlScanner::scanStartTag(const char *at, const char *end)
{
    const char *nameStart = at + 1;
    if (!is(*nameStart, NameStart))
        fail(at, "a \"<\" that starts no tag");
    const char *nameEnd = skipName(nameStart, end);
    const char *p = nameEnd;
    bool spaced = false;
    // A scan that ran out of bytes may have left attributes whose views are no longer valid.
    m_attributes.clear();
    for (;;) {
        const char *afterSpace = skipSpace(p, end);
        spaced = afterSpace != p;
        p = afterSpace;
        // A name that reaches the end of the buffer may go on in the next piece, so it is not
        // taken as complete.
        if (p == end)
            return Scan::Incomplete;
        if (*p == '>' || *p == '/') {
            if (*p == '/' && (p + 1 == end || p[1] != '>')) {
                if (p + 1 == end)
                    return Scan::Incomplete;
                fail(p, "a \"/\" in a start tag that does not end it");
            }
            break;
        }
        // The blank is needed between attributes too: a="1"b="2" fails at the b.
        if (!spaced || !is(*p, NameStart))
            fail(p, "an attribute that does not begin with a blank and a name");
        const char *attributeName = p;
        p = skipName(p, end);
        const std::string_view name(attributeName, size_t(p - attributeName));
        p = skipSpace(p, end);
        if (p == end)
            return Scan::Incomplete;
        if (*p != '=')
            fail(p, "an attribute without \"=\"");
        p = skipSpace(p + 1, end);
        if (p == end)
            return Scan::Incomplete;
        if (*p != '"' && *p != '\'')
            fail(p, "an attribute value that is not in quotes");
        const char *valueStart = p + 1;
        // Only the quote that opened the value closes it, so the other kind and a ">" may stand
        // inside. The value is kept as written, with its references unresolved.
        const char *valueEnd = static_cast<const char *>(std::memchr(valueStart, *p, size_t(end - valueStart)));
        if (!valueEnd)
            return Scan::Incomplete;
        m_attributes.push_back({name, std::string_view(valueStart, size_t(valueEnd - valueStart))});
        p = valueEnd + 1;
    }
    // The scanner's state changes only from here on, with the whole tag read; an incomplete scan
    // can thus be repeated without opening an element twice.
    m_rootSeen = true;
    m_rootEnded = false;
    m_name = std::string_view(nameStart, size_t(nameEnd - nameStart));
    if (*p == '/') {
        // An empty element never enters m_open; the flag makes next return its end tag without
        // scanning. If nothing else is open, it was the root.
        m_emptyElementOpen = true;
        m_rootEnded = m_open.empty();
        p += 2;
    } else {
        m_open.emplace_back(m_name);
        ++p;
    }
    m_position = p - m_buffer.constData();
    return Scan::Token;
}

XmlScanner::Scan XmlScanner::scanEndTag(const char *at, const char *end)
{
    const char *nameStart = at + 2;
    const char *nameEnd = skipName(nameStart, end);
    const char *p = skipSpace(nameEnd, end);
    if (p == end)
        return Scan::Incomplete;
    if (*p != '>')
        fail(p, "an end tag that does not end in \">\"");
    const std::string_view name(nameStart, size_t(nameEnd - nameStart));
    // Elements must close in reverse order: after <a><b> only </b> is accepted, then </a>.
    if (m_open.empty() || m_open.back() != name)
        fail(at, "an end tag that matches no open element");
    // The name's bytes stay in the buffer until the next call: the open name can go.
    m_name = name;
    m_open.pop_back();
    // Once the last open element closes, a NUL byte counts as the end of the document and no
    // longer as a fault.
    m_rootEnded = m_open.empty();
    m_position = (p + 1) - m_buffer.constData();
    return Scan::Token;
}

} // namespace pelu
