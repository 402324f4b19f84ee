/*
 * Checks the XML scanner by flattening its token stream into one string and comparing that with an
 * expected string. A helper pulls tokens until the scanner reports the end, a document type or an
 * error, so accepted and refused documents share one kind of expectation. One test runs short
 * documents held in memory. The other reads a large generated document through a device, then a
 * damaged copy of it, to check results and line numbers far from the start.
 */
#include "commanderror.h"
#include "xmlscanner.h"

#include <QBuffer>
#include <gtest/gtest.h>

using namespace pelu;

namespace {

// The tokens of a document as text: "<name a=v>" for a start tag, "</name>" for an end tag, "!" for
// a document type; the error text instead when the scanner refuses the document.
std::string scanned(XmlScanner &scanner)
{
    // Tokens gathered before an error are dropped: "<a></b>" gives only the message, without the
    // "<a>" already read.
    std::string tokens;
    try {
        for (;;) {
            switch (scanner.next()) {
            case XmlScanner::Token::StartTag:
                tokens += "<" + std::string(scanner.name());
                for (const XmlScanner::Attribute &attribute : scanner.attributes())
                    tokens += " " + std::string(attribute.name) + "=" + std::string(attribute.value);
                tokens += ">";
                break;
            case XmlScanner::Token::EndTag:
                tokens += "</" + std::string(scanner.name()) + ">";
                break;
            // Returns at once, so nothing after the document type is asked for; "<a/>" behind it
            // leaves no trace in the result.
            case XmlScanner::Token::DocumentType:
                return tokens + "!";
            case XmlScanner::Token::End:
                return tokens;
            }
        }
    } catch (const CommandError &error) {
        return error.message().toStdString();
    }
}

std::string scanned(const QByteArray &document)
{
    // The scanner needs a name here, because the other overload takes a non-const reference, which
    // cannot bind to a temporary.
    XmlScanner scanner(document);
    return scanned(scanner);
}

TEST(XmlScanner, GivesTagsAndRefusesWhatIsNotWellFormed)
{
    // An empty element gives a start and an end tag, and references such as "&lt;" stay undecoded.
    // The explicit lengths keep the NUL bytes, which a plain literal would end at: after the root
    // element a NUL ends the scan quietly, while inside an element or an attribute value it is an
    // error.
    const std::pair<QByteArray, std::string> cases[] = {
        {"<?xml version=\"1.0\"?>  <a x=\"1\" y='&lt;2'><b/>text<!-- <c/> --><![CDATA[<d/>]]><?pi <e/>?></a>",
         "<a x=1 y=&lt;2><b></b></a>"},
        {"<a\n\tx = \"line\nbreak\" ></a >", "<a x=line\nbreak></a>"},
        {"<a.b-c:d _e='\xC5\xA0'/>", "<a.b-c:d _e=\xC5\xA0></a.b-c:d>"},
        {"text before <a/> and after", "<a></a>"},
        {QByteArray("<a/>\0<b/>", 9), "<a></a>"},
        {"<a/><b/>", "<a></a><b></b>"},
        {"<!DOCTYPE a [<!ENTITY e 'v'>]><a/>", "!"},
        {"", "the file is not well-formed XML (line 1: no root element)"},
        {"no tags", "the file is not well-formed XML (line 1: no root element)"},
        {"<a>", "the file is not well-formed XML (line 1: the file ends inside an element)"},
        {"<a></b>", "the file is not well-formed XML (line 1: an end tag that matches no open element)"},
        {"<a>\n</ a>", "the file is not well-formed XML (line 2: an end tag that does not end in \">\")"},
        {"<a x='1'y='2'/>", "the file is not well-formed XML (line 1: an attribute that does not begin with a "
                            "blank and a name)"},
        {"<a x=1/>", "the file is not well-formed XML (line 1: an attribute value that is not in quotes)"},
        {"<a x/>", "the file is not well-formed XML (line 1: an attribute without \"=\")"},
        {"<a/ >", "the file is not well-formed XML (line 1: a \"/\" in a start tag that does not end it)"},
        {"< a/>", "the file is not well-formed XML (line 1: a \"<\" that starts no tag)"},
        {"<a x='1", "the file is not well-formed XML (line 1: the file ends inside a tag)"},
        {"<a><!-- open", "the file is not well-formed XML (line 1: the file ends inside a tag)"},
        {"<a><!ELEMENT a></a>",
         "the file is not well-formed XML (line 1: markup that is no comment, CDATA section or declaration)"},
        {QByteArray("<a>\0</a>", 8), "the file is not well-formed XML (line 1: a NUL byte)"},
        {QByteArray("<a x='\0'/>", 10), "the file is not well-formed XML (line 1: a NUL byte)"},
    };
    for (const auto &[document, expected] : cases)
        EXPECT_EQ(scanned(document), expected) << document.constData();
}

TEST(XmlScanner, ReadsADevicePieceByPieceWhateverTheTokensLength)
{
    // Tokens of every length across the pieces' boundaries, one attribute of several pieces among them.
    QByteArray document = "<?xml version=\"1.0\"?>\n<ROWDATA>";
    std::string expected = "<ROWDATA>";
    for (int row = 0; row < 20000; ++row) {
        // Lengths run from 0 to 96 and start again, so row 100 holds "www" (100 % 97 = 3, 100 % 26
        // = 22). The changing row length shifts where tokens fall.
        const QByteArray value(row % 97, char('a' + row % 26));
        document += "<ROW V=\"" + value + "\"/>\n";
        expected += "<ROW V=" + value.toStdString() + "></ROW>";
    }
    const QByteArray huge(1024 * 1024 + 7, 'h');
    document += "<ROW V='" + huge + "'/>";
    expected += "<ROW V=" + huge.toStdString() + "></ROW></ROWDATA>";
    document += "</ROWDATA>";
    // QBuffer works on the array it is given without copying it, so the document must stay alive
    // and unchanged while the scanner reads.
    QBuffer device(&document);
    ASSERT_TRUE(device.open(QIODevice::ReadOnly));
    XmlScanner scanner(device);
    // Peeking must consume nothing: two calls have to agree, and the full scan below still starts
    // from the beginning.
    EXPECT_EQ(scanner.peekUntil("?>"), document.left(scanner.peekUntil("?>").size()).toStdString());
    EXPECT_EQ(scanned(scanner), expected);

    // A fault far into the file is reported on its line.
    QByteArray broken = document.left(document.size() - 10) + "</ROW>";
    QBuffer brokenDevice(&broken);
    ASSERT_TRUE(brokenDevice.open(QIODevice::ReadOnly));
    XmlScanner brokenScanner(brokenDevice);
    EXPECT_EQ(scanned(brokenScanner),
              "the file is not well-formed XML (line 20002: an end tag that matches no open element)");
}

} // namespace
