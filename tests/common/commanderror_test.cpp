/*
 * Throws errors through runGuarded() and checks the text that the message box shows, as well as
 * the return value with and without an error.
 */
#include "commanderror.h"
#include "dialogs.h"
#include "scripteddialogs.h"

#include <gtest/gtest.h>

using namespace pelu;
using pelu::test::ScriptedDialogs;

TEST(CommandErrorBox, AddsFullStopOnlyAfterCharactersSortingAfterIt)
{
    struct Case
    {
        const char *raised;
        const char *shown;
    };
    // Blank and "!" sort before the full stop, which is 0x2E, so they get none after them, nor
    // does a full stop itself. Digits, letters and the backslash sort after it and do. An empty
    // text stays empty.
    const Case cases[] = {
        {"Cannot save DataBase file!", "Cannot save DataBase file!"},
        {"Ends in a letter", "Ends in a letter."},
        {"Ends in a digit 6", "Ends in a digit 6."},
        {"Path C:\\", "Path C:\\."},
        {"Already closed.", "Already closed."},
        {"Ends in a blank ", "Ends in a blank "},
        {"", ""},
    };
    for (const Case &c : cases) {
        ScriptedDialogs dialogs;
        EXPECT_FALSE(runGuarded([&] { throw CommandError(QString::fromLatin1(c.raised)); }));
        dialogs.expectMessages({{Dialogs::Kind::Error, QString::fromLatin1(c.shown)}});
    }
}

TEST(CommandErrorBox, CommandWithoutErrorShowsNothing)
{
    ScriptedDialogs dialogs;
    bool ran = false;
    EXPECT_TRUE(runGuarded([&] { ran = true; }));
    EXPECT_TRUE(ran);
}
