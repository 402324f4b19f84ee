/*
 * Converts memo texts between the stored form, which may mix CR, LF and CR LF, and the displayed
 * form, where a break is one LF. Storing takes the old text as well, so that breaks can be carried
 * over from it.
 */
#include "memotext.h"

#include <gtest/gtest.h>

namespace pelu::test {
namespace {

TEST(MemoText, EveryLineBreakShowsAsOne)
{
    // In "d\r\r\ne" the first CR stands alone and the second belongs to the LF, which makes two
    // breaks.
    EXPECT_EQ(memoTextForDisplay("a\r\nb\rc\nd\r\r\ne"), "a\nb\nc\nd\n\ne");
    EXPECT_EQ(memoTextForDisplay(""), "");
}

TEST(MemoText, AnEditKeepsTheLineBreaksOfTheLinesItLeftAlone)
{
    const QString header = QStringLiteral(">***\r> Nastala kopiranjem konfiguracije: Ulaz\r>***\r\r");
    // Putting a line above "b\rc" gives "a\r\nb\rc": the new break is CR LF and the old one keeps
    // its CR.
    const struct
    {
        QString stored;
        QString shown;
        QString expected;
    } cases[] = {
        {"", "novi\nopis", "novi\r\nopis"},
        {"a\r\nb", "a\nb x", "a\r\nb x"},
        {"a\rb", "a\nb\nc", "a\rb\r\nc"},
        {"b\rc", "a\nb\nc", "a\r\nb\rc"},
        {"x\ry\rz", "x\nY\nz", "x\rY\rz"},
        {"x\ry", "x\n\ny", "x\r\ry"},
        {"a\rb\rc", "c", "c"},
        {"a\nb", "ab", "ab"},
        {header + "stari opis", memoTextForDisplay(header) + "novi opis", header + "novi opis"},
        {header + "red", memoTextForDisplay(header) + "red\ndodat", header + "red\r\ndodat"},
    };
    for (const auto &c : cases) {
        const QString stored = memoTextForStore(c.shown, c.stored);
        EXPECT_EQ(stored, c.expected) << c.shown.toStdString();
        // Whatever breaks were chosen, the stored text must display as what was typed.
        EXPECT_EQ(memoTextForDisplay(stored), c.shown);
    }
}

TEST(MemoText, ANewDescriptionStoresEveryLineBreakAsCrLf)
{
    for (const QString shown : {"", "opis", "a\nb", "\n", "a\n", "\na", "a\n\n\nb\n"}) {
        EXPECT_EQ(memoTextForStore(shown), QString(shown).replace('\n', "\r\n")) << shown.toStdString();
        EXPECT_EQ(memoTextForDisplay(memoTextForStore(shown)), shown);
    }
}

} // namespace
} // namespace pelu::test
