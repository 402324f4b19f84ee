/*
 * Drives the commands that make, copy, delete and describe configurations, through the main
 * window's actions and the windows they open. The path through a window is the same in the tests:
 * startWith fills the store and activates the form, runWindowCommand triggers the action and
 * returns the window, and typeName and click work on it. Results are read back from the store's
 * tables and from the main window's widgets. Questions and messages end in the scripted dialogs,
 * so an answer must be set before the action that asks for it.
 */
#include "configcommands.h"
#include "mainformfixture.h"
#include "qstringprinter.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>

namespace pelu::test {
namespace {

// The first and the fourth line of the header that a copy gets above its description.
const QString kRule = QStringLiteral(">****************************************************************");

class ConfigCommands : public MainFormTest
{
protected:
    // Fills the store before the form is shown and then waits until the form is active. Focus
    // changes reach a widget only in the active window, and the tests of the description edit and
    // of the Delete key depend on them.
    void startWith(const QList<ConfigRow> &configs, const QList<KeyRow> &keyRows = {})
    {
        startMainForm();
        fillStore(configs, keyRows);
        form().show();
        QApplication::setActiveWindow(&form());
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form()));
    }
    // Triggers the action and returns the window it opened. While that window is up the main
    // window must be disabled, which is checked here for the commands run this way.
    QWidget *runWindowCommand(const char *action, const QString &window)
    {
        form().action(action)->trigger();
        QWidget *opened = openWindow(window);
        EXPECT_NE(opened, nullptr) << window.toStdString();
        EXPECT_FALSE(form().isEnabled());
        return opened;
    }
    // Sends key presses, which add to what the field already holds, unlike setText.
    static void typeName(QWidget *window, const QString &name)
    {
        QTest::keyClicks(window->findChild<QLineEdit *>("edtImeConf"), name);
    }
    static void click(QWidget *window, const QString &button) { window->findChild<QPushButton *>(button)->click(); }
};

TEST_F(ConfigCommands, ANewConfigurationGetsTheDefaultsAndOpensTheSettingsEditor)
{
    startWith({});
    QWidget *window = runWindowCommand("actConfigNew", "frmNewConfig");
    typeName(window, "Ulaz");
    QTest::keyClicks(window->findChild<QPlainTextEdit *>("Memo1"), "opis");
    click(window, "bbtnNewOK");

    EXPECT_EQ(openWindow("frmNewConfig"), nullptr);
    QWidget *editor = openWindow("frmConfigForm");
    ASSERT_NE(editor, nullptr);
    // Accepting the name closes one window and opens the next, and the main window is not enabled
    // in between.
    EXPECT_FALSE(form().isEnabled()) << "the settings editor keeps the main window disabled";
    EXPECT_EQ(settings().value(u"DeviceConfigID").toString(), "Ulaz");
    EXPECT_EQ(settings().value(u"Memo").toString(), "opis");
    // This mode is the one the tree below shows as "Impulsni sa prekidom". The two default times
    // appear there as 0.3 and 1 second.
    EXPECT_EQ(settings().value(u"Mode").toInt(), 255);
    EXPECT_EQ(treeTexts(),
              (QStringList{"PELU", "Uredjaj:", "Model:                           PELU-20USB",
                           "Max. kljuceva:               512",
                           "Podesavanja:", "Nacin rada:                   Impulsni sa prekidom",
                           "Vreme ukljucenosti:       00:00:00.300", "Zastitna pauza:             00:00:01.000"}));
    EXPECT_EQ(child<QLineEdit>("ledtUkupnoVlasnika")->text(), "0");
    EXPECT_TRUE(form().action("actConfigDelete")->isEnabled());

    // Closing the last window of the chain is what gives the main window back.
    click(editor, "btnConfCancel");
    EXPECT_TRUE(form().isEnabled());
}

// A new configuration and a copy need a name that no configuration bears in any letter case:
// configurations are told apart by name, and two of one name would share their keys.
TEST_F(ConfigCommands, NewAndCopyNeedANameNotGivenBefore)
{
    startWith({{"Ulaz"}}, {{"Ulaz", "F6-000000598E16-01", 1, "Ana"}});
    const QString taken =
        "U listi konfiguracija vec postoji konfiguracija sa imenom:\r\r\"Ulaz\"\r\rIzaberite drugi naziv!";
    struct Case
    {
        const char *action;
        const char *window;
        const char *ok;
    };
    for (const Case &c : {Case{"actConfigNew", "frmNewConfig", "bbtnNewOK"},
                          Case{"actConfigCopyAs", "frmCloneConfig", "bbtnCloneOK"}}) {
        SCOPED_TRACE(c.window);
        QWidget *window = runWindowCommand(c.action, c.window);
        auto *name = window->findChild<QLineEdit *>("edtImeConf");
        // An empty name has its own message. "Ulaz" and "uLAZ" are refused alike, and the message
        // quotes the name as the store has it.
        for (const QString &refused : {QString(), QStringLiteral("Ulaz"), QStringLiteral("uLAZ")}) {
            // setText replaces the name refused before, where typing would have added to it.
            name->setText(refused);
            click(window, c.ok);
            m_dialogs->expectMessages(
                {{Dialogs::Kind::Warning, refused.isEmpty() ? "Morate dati naziv novoj kofiguraciji!" : taken}});
            // A refusal leaves the same window open, so the user can correct the name there.
            EXPECT_EQ(openWindow(c.window), window);
        }
        EXPECT_EQ(configNames(), QStringList{"Ulaz"});
        // The two windows name their cancel buttons differently. One side of the comparison is
        // made a QString because comparing two plain literals would compare their addresses.
        click(window, c.ok == QString("bbtnNewOK") ? "btnNewAbort" : "btnCloneAbort");
    }

    // Blanks count: " Ulaz" is another name.
    QWidget *window = runWindowCommand("actConfigCopyAs", "frmCloneConfig");
    typeName(window, " Ulaz");
    click(window, "bbtnCloneOK");
    EXPECT_EQ(configNames(), (QStringList{" Ulaz", "Ulaz"}));
    // The copy is the current row now, and its key came along with it.
    EXPECT_EQ(keyListColumn(2), QStringList{"Ana"});
}

TEST_F(ConfigCommands, TheNewWindowsFieldsTakeAtMost32And128Characters)
{
    startWith({});
    QWidget *window = runWindowCommand("actConfigNew", "frmNewConfig");
    // 40 letters are typed and the first 32 are kept.
    typeName(window, QString(40, 'n'));
    auto *description = window->findChild<QPlainTextEdit *>("Memo1");
    QTest::keyClicks(description, QString(60, 'a'));
    QTest::keyClick(description, Qt::Key_Return);
    // 60 letters and the line break take 62 of the 128 characters, which leaves room for 66 of
    // these 70.
    QTest::keyClicks(description, QString(70, 'b'));
    click(window, "bbtnNewOK");
    // Accepting the new configuration opened the settings editor, which is closed before the
    // stored values are read.
    openWindow("frmConfigForm")->close();
    EXPECT_EQ(settings().value(u"DeviceConfigID").toString(), QString(32, 'n'));
    // The line break counts as the two characters the store keeps.
    EXPECT_EQ(settings().value(u"Memo").toString(), QString(60, 'a') + "\r\n" + QString(66, 'b'));
}

TEST_F(ConfigCommands, EscapeOrOdustaniStoresNothing)
{
    startWith({{"Ulaz"}});
    // Both ways out are tried in the same session, so the second pass also shows that the command
    // can be run again after Escape.
    for (const bool escape : {true, false}) {
        QWidget *window = runWindowCommand("actConfigNew", "frmNewConfig");
        typeName(window, "Novi");
        if (escape)
            QTest::keyClick(window->findChild<QLineEdit *>("edtImeConf"), Qt::Key_Escape);
        else
            click(window, "btnNewAbort");
        EXPECT_EQ(openWindow("frmNewConfig"), nullptr);
        EXPECT_TRUE(form().isEnabled());
    }
    QWidget *copy = runWindowCommand("actConfigCopyAs", "frmCloneConfig");
    typeName(copy, "Kopija");
    click(copy, "btnCloneAbort");
    EXPECT_TRUE(form().isEnabled());
    // Neither "Novi" nor "Kopija" was stored.
    EXPECT_EQ(configNames(), QStringList{"Ulaz"});
}

TEST_F(ConfigCommands, DeleteAsksAndRemovesOnlyTheCurrentConfiguration)
{
    // Both configurations hold a key with the same KeyID, so a delete that went by the key alone
    // would take the key of "Izlaz" too.
    startWith({{"Izlaz"}, {"Ulaz"}}, {{"Izlaz", "F6-000000598E16-01", 1, "Ana"},
                                      {"Ulaz", "F6-000000598E16-01", 1, "Ana"},
                                      {"Ulaz", "00-000000000000-00", 2, "Bora"}});
    // The rows are in name order, which makes "Ulaz" the last and the one to be deleted.
    settings().last();
    const QString question = "Da li ste sigurni da zelite izbrisati oznacenu konfiguraciju?";

    m_dialogs->answerConfirm(false);
    // The question comes up inside trigger(), so the answer has to be waiting by then.
    form().action("actConfigDelete")->trigger();
    EXPECT_EQ(m_dialogs->takeQuestions(), QStringList{question});
    EXPECT_EQ(configNames(), (QStringList{"Izlaz", "Ulaz"}));

    // Delete in the configuration list is the same command.
    m_dialogs->answerConfirm(true);
    auto *list = child<QTableView>("dbgrdConfSettings");
    // The key press belongs to the list only while the list has the focus.
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(m_dialogs->takeQuestions(), QStringList{question});
    EXPECT_EQ(configNames(), QStringList{"Izlaz"});
    EXPECT_EQ(allKeys(), QStringList{"Izlaz/F6-000000598E16-01/1/Ana"});
    // "Izlaz" became current after the delete, and the key list follows it.
    EXPECT_EQ(keyListColumn(2), QStringList{"Ana"});

    // With the last configuration gone the tree is empty, the owner count is 0 and the commands
    // that need a configuration are disabled.
    m_dialogs->answerConfirm(true);
    form().action("actConfigDelete")->trigger();
    m_dialogs->takeQuestions();
    EXPECT_TRUE(configNames().isEmpty());
    EXPECT_TRUE(treeTexts().isEmpty());
    EXPECT_EQ(child<QLineEdit>("ledtUkupnoVlasnika")->text(), "0");
    EXPECT_FALSE(form().action("actConfigDelete")->isEnabled());
    EXPECT_FALSE(form().action("actSettings")->isEnabled());
}

// A star at the end of a name is part of the name: the key list and the delete keep to that
// configuration, not to every one whose name begins the same way.
TEST_F(ConfigCommands, ANameEndingInAStarHoldsOnlyItsOwnKeys)
{
    startWith({{"Ulaz*"}, {"Ulaz 2"}},
              {{"Ulaz 2", "F6-000000598E16-01", 1, "Ana"}, {"Ulaz*", "00-000000000000-00", 2, "Bora"}});
    // "Ulaz 2" comes before "Ulaz*". The assertions make sure which row is current before its key
    // list is read.
    settings().first();
    ASSERT_EQ(settings().value(u"DeviceConfigID").toString(), "Ulaz 2");
    EXPECT_EQ(keyListColumn(2), QStringList{"Ana"});
    settings().last();
    ASSERT_EQ(settings().value(u"DeviceConfigID").toString(), "Ulaz*");
    EXPECT_EQ(keyListColumn(2), QStringList{"Bora"});
    // Taken as a pattern the star would match "Ulaz 2" as well and the count would be 2.
    EXPECT_EQ(child<QLineEdit>("ledtUkupnoVlasnika")->text(), "1");

    m_dialogs->answerConfirm(true);
    form().action("actConfigDelete")->trigger();
    m_dialogs->takeQuestions();
    EXPECT_EQ(configNames(), QStringList{"Ulaz 2"});
    // The key of "Ulaz 2" outlives the delete of "Ulaz*".
    EXPECT_EQ(allKeys(), QStringList{"Ulaz 2/F6-000000598E16-01/1/Ana"});
}

TEST_F(ConfigCommands, ACopyTakesSettingsAndKeysUnderTheNewNameWithAHeader)
{
    startWith({{"Ulaz", 2, 655, 20, "stari opis"}, {"Prazna", 0, 3, 10}}, {{"Ulaz", "11-000000000001-01", 1, "Ana"},
                                                                           {"Ulaz", "22-000000000002-01", 2, "Bora"},
                                                                           {"Ulaz", "33-000000000003-01", 3, "Cica"}});
    // "Prazna" sorts first, so the configuration to copy is the last row.
    settings().last();
    ASSERT_EQ(settings().value(u"DeviceConfigID").toString(), "Ulaz");
    QWidget *window = runWindowCommand("actConfigCopyAs", "frmCloneConfig");
    typeName(window, "Ulaz2");
    click(window, "bbtnCloneOK");

    EXPECT_TRUE(form().isEnabled());
    EXPECT_EQ(settings().value(u"DeviceConfigID").toString(), "Ulaz2");
    // The expected value is found by the position of the field's name, so the list of values and
    // the list of names must stay in the same order.
    for (const char *field : {"Mode", "OnTime", "MinOffTime", "MaxKeys", "DeviceModel"})
        EXPECT_EQ(settings().value(QString::fromLatin1(field)),
                  (QList<QVariant>{2, 655, 20, 512, "PELU-20USB"})
                      .at(QList<QString>{"Mode", "OnTime", "MinOffTime", "MaxKeys", "DeviceModel"}.indexOf(field)))
            << field;
    const QStringList memo = settings().value(u"Memo").toString().split('\r');
    // The header gives four lines and an empty one, and the old description follows as the sixth
    // part.
    ASSERT_EQ(memo.size(), 6);
    EXPECT_EQ(memo[0], kRule);
    EXPECT_EQ(memo[1], "> Nastala kopiranjem konfiguracije: Ulaz");
    // The time is the moment of the copy, so only the start of the line is compared. The format
    // has its own test with a fixed time.
    EXPECT_TRUE(memo[2].startsWith("> Vreme kopiranja: ")) << memo[2].toStdString();
    EXPECT_EQ(memo[3], kRule);
    EXPECT_EQ(memo[4], "");
    EXPECT_EQ(memo[5], "stari opis");
    EXPECT_EQ(keyListColumn(2), (QStringList{"Ana", "Bora", "Cica"}));
    // The slash ends the name: "Ulaz2/" finds the copy's keys, and "^Ulaz/" below finds those of
    // the original without them.
    EXPECT_EQ(allKeys().filter("Ulaz2/").size(), 3);
    EXPECT_EQ(allKeys().filter(QRegularExpression("^Ulaz/")).size(), 3) << "the copied configuration is unchanged";
    EXPECT_FALSE(form().store().cdsConfigs().isActive()) << "the scratch table is left closed";

    // A copy of a configuration without keys has none.
    settings().first();
    window = runWindowCommand("actConfigCopyAs", "frmCloneConfig");
    typeName(window, "Prazna2");
    click(window, "bbtnCloneOK");
    EXPECT_EQ(settings().value(u"DeviceConfigID").toString(), "Prazna2");
    // The count must come from the new row and not remain at the three owners shown for "Ulaz2".
    EXPECT_EQ(child<QLineEdit>("ledtUkupnoVlasnika")->text(), "0");
    EXPECT_EQ(configNames(), (QStringList{"Prazna", "Prazna2", "Ulaz", "Ulaz2"}));
}

TEST(CopyHeader, FourLinesEndedByCarriageReturnsAndAnEmptyLine)
{
    // A fixed time makes the third line predictable up to the system's locale.
    const QDateTime when(QDate(2024, 1, 31), QTime(12, 34, 56));
    const QString header = CopyHeader("Ulaz", when);
    EXPECT_FALSE(header.contains('\n'));
    const QStringList lines = header.split('\r');
    // The text ends in two carriage returns, so splitting it yields two empty parts after the four
    // lines.
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[0], kRule);
    EXPECT_EQ(lines[1], "> Nastala kopiranjem konfiguracije: Ulaz");
    // The system's short date, then its long time without the time zone.
    const QString date = QLocale::system().toString(when.date(), QLocale::ShortFormat);
    EXPECT_TRUE(lines[2].startsWith("> Vreme kopiranja: " + date + " ")) << lines[2].toStdString();
    // Any one character may stand between the numbers, since the separator depends on the locale.
    EXPECT_TRUE(lines[2].contains(QRegularExpression("12\\D34\\D56"))) << lines[2].toStdString();
    // An abbreviation can be empty, and every string contains the empty one, so that case is let
    // through first.
    const QString zone = when.timeZoneAbbreviation();
    EXPECT_TRUE(zone.isEmpty() || !lines[2].contains(zone)) << lines[2].toStdString();
    EXPECT_EQ(lines[3], kRule);
    EXPECT_EQ(lines[4], "");
    EXPECT_EQ(lines[5], "");
}

TEST_F(ConfigCommands, DescriptionEditIsStoredWhenLeftAndDroppedOnEscape)
{
    startWith({{"Ulaz", 1, 3, 10, "stari"}});
    auto *memo = child<QPlainTextEdit>("DBMemo");
    auto *list = child<QTableView>("dbgrdConfSettings");
    // Kept to recognise the end of an edit, since the colour differs while one is open.
    const QColor normal = memo->palette().color(QPalette::Base);

    // The command opens the edit: the memo changes colour and the table goes into its edit state.
    form().action("actConfigEditNote")->trigger();
    EXPECT_EQ(memo->palette().color(QPalette::Base), QColor(176, 255, 208));
    EXPECT_EQ(settings().state(), Table::State::Edit);
    memo->moveCursor(QTextCursor::End);
    QTest::keyClicks(memo, " novi");
    // Escape drops the typed text from the memo as well as from the row, and both go back to their
    // resting state.
    QTest::keyClick(memo, Qt::Key_Escape);
    EXPECT_EQ(memo->toPlainText(), "stari");
    EXPECT_EQ(settings().value(u"Memo").toString(), "stari");
    EXPECT_EQ(memo->palette().color(QPalette::Base), normal);
    EXPECT_EQ(settings().state(), Table::State::Browse);

    // A double click opens the edit too. It is sent to the viewport because a text edit receives
    // its mouse events there.
    QTest::mouseDClick(memo->viewport(), Qt::LeftButton);
    EXPECT_EQ(memo->palette().color(QPalette::Base), QColor(176, 255, 208));
    EXPECT_EQ(settings().state(), Table::State::Edit);
    memo->moveCursor(QTextCursor::End);
    QTest::keyClicks(memo, " novi");
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, "red");
    // A menu opening over the memo (its own context menu with Paste, or the menu bar) keeps the edit.
    for (const Qt::FocusReason menuOpens : {Qt::PopupFocusReason, Qt::MenuBarFocusReason}) {
        // The event is made by hand, so the memo sees the loss of focus with a menu's reason
        // although no menu opens.
        QFocusEvent menuTakesFocus(QEvent::FocusOut, menuOpens);
        QApplication::sendEvent(memo, &menuTakesFocus);
        EXPECT_EQ(settings().state(), Table::State::Edit);
        EXPECT_FALSE(memo->isReadOnly());
    }
    // A focus change for any other widget ends the edit and stores it. The break typed with Return
    // is stored as CR LF.
    list->setFocus();
    EXPECT_EQ(settings().state(), Table::State::Browse);
    EXPECT_EQ(settings().value(u"Memo").toString(), "stari novi\r\nred");
    EXPECT_EQ(memo->palette().color(QPalette::Base), normal);
    EXPECT_TRUE(memo->isReadOnly());

    // A command's window opening takes the main window away from the memo: the edit is stored.
    form().action("actConfigEditNote")->trigger();
    // The cursor was not moved to the end this time, so the check below looks for the character
    // anywhere in the text.
    QTest::keyClicks(memo, "!");
    runWindowCommand("actSettings", "frmConfigForm");
    EXPECT_EQ(settings().state(), Table::State::Browse);
    EXPECT_TRUE(settings().value(u"Memo").toString().contains('!'));
    EXPECT_TRUE(memo->isReadOnly());
}

} // namespace
} // namespace pelu::test
