#pragma once

#include <QByteArray>
#include <QIODevice>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pelu {

// Reads XML from start to end without building a tree, for files far larger than their content
// needs in memory: one tag at a time, its attributes as they stand in the file (no reference
// resolved), while checking that the document is well-formed (tags nest and match, attributes are
// quoted, comments, processing instructions and CDATA sections end). Text between tags is skipped.
// The bytes come from a device a piece at a time or from memory. Throws CommandError ("the file is
// not well-formed XML", with the line) at the first fault.
class XmlScanner
{
public:
    struct Attribute
    {
        std::string_view name;
        std::string_view value;
    };

    enum class Token {
        StartTag,     // name() and attributes(); an empty element tag gives its EndTag next
        EndTag,       // name()
        DocumentType, // a document type declaration begins here; it is not read
        End,          // the input ended after the root element (or a NUL byte after it ended the document)
    };

    explicit XmlScanner(QIODevice &device);
    explicit XmlScanner(QByteArray bytes);

    // Before the first token: the bytes from the current place on, read until there are count of
    // them or until they hold the marker (or the input ends), and a way to leave some of them out
    // (a byte order mark).
    std::string_view peek(qsizetype count);
    std::string_view peekUntil(std::string_view marker);
    void skip(qsizetype count);
    // Before the first token: every byte from the current place on, to the end of the input.
    QByteArray takeRest();

    Token next();
    // Of the last tag; valid until the next call.
    std::string_view name() const { return m_name; }
    std::span<const Attribute> attributes() const { return m_attributes; }

private:
    enum class Scan { Token, Skipped, Incomplete };

    Scan scanMarkup(Token &token);
    Scan scanStartTag(const char *at, const char *end);
    Scan scanEndTag(const char *at, const char *end);
    Scan skipPast(const char *from, const char *end, std::string_view terminator);
    // Reads more bytes, keeping those from the current place on; false at the end of the input.
    [[nodiscard]] bool fill();
    [[noreturn]] void fail(const char *at, const char *description) const;
    // Makes the bytes end at the first NUL byte among those from from to end, which XML never holds.
    void endAtNul(qsizetype from, qsizetype end);

    QIODevice *m_device = nullptr;
    QByteArray m_buffer;
    qsizetype m_position = 0; // the first byte not yet taken
    qsizetype m_end = 0;      // the end of the bytes read
    qsizetype m_lines = 0;    // line breaks in the bytes dropped from the buffer
    bool m_inputEnded = false;
    bool m_endsAtNul = false; // the bytes read end at a NUL byte

    std::vector<std::string> m_open; // names of the open elements
    bool m_rootSeen = false;
    bool m_rootEnded = false;        // no element is open after a root element; another start tag may follow
    bool m_emptyElementOpen = false; // the last start tag ended in "/>"
    std::string_view m_name;
    std::vector<Attribute> m_attributes;
};

} // namespace pelu
