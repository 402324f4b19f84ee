/*
 * Decodes the bytes 1 to 255 one at a time and encodes each result back, with Qt's own converter
 * as a second opinion where it exists.
 */
#include "codepage.h"

#include <QStringDecoder>
#include <gtest/gtest.h>

using namespace pelu;

namespace {

TEST(CodePage, EveryByteReadsAsWindows1250AndWritesBackAsItself)
{
    const CodePage &codePage = CodePage::windows1250();
    // Where Qt has a converter for the code page, its reading is the reference.
    QStringDecoder reference("windows-1250");
    // Zero stays out of the loop because encode also answers 0 for a character outside the page,
    // as Ж shows below.
    for (int byte = 1; byte < 256; ++byte) {
        const char single = char(byte);
        const QString character = codePage.decode(&single, 1);
        ASSERT_EQ(character.size(), 1);
        EXPECT_EQ(codePage.encode(character.at(0).unicode()), byte) << byte;
        if (reference.isValid()) {
            EXPECT_EQ(reference.decode(QByteArrayView(&single, 1)), character) << byte;
        }
    }
    EXPECT_EQ(codePage.decode("\x8A\xF0\x80\xFF", 4), QString::fromUtf8("Šđ€˙"));
    EXPECT_EQ(codePage.encode(u'\0'), 0);
    EXPECT_EQ(codePage.encode(u'Ж'), 0);
}

} // namespace
