#include "atomicfile.h"
#include "configurationlookup.h"
#include "configurationsource.h"
#include "filepermissions.h"
#include "mainformfixture.h"
#include "mainformholder.h"
#include "snapshotfile.h"
#include "writehistory.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyleOptionMenuItem>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QWindow>

namespace pelu::test {
namespace {

// The blanks line up the values and belong to the text of the tree, so they are compared to the
// character.
const QString kMode = QStringLiteral("Nacin rada:                   ");
const QString kOnTime = QStringLiteral("Vreme ukljucenosti:       ");
const QString kPause = QStringLiteral("Zastitna pauza:             ");
const QString kModel = QStringLiteral("Model:                           PELU-20USB");
const QString kMaxKeys = QStringLiteral("Max. kljuceva:               512");
const QString kEndWithoutSaving =
    QStringLiteral("Podaci nisu sacuvani!\r\rDa li ste sigurni da zelite zatvoriti program bez cuvanja izmena?");

using MainForm = MainFormTest;

// A file that cannot be opened gives empty bytes, so a search for content in a missing store file
// fails.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(MainForm, EmptyStoreShowsNothingAndEnablesOnlyTheStoreFreeCommands)
{
    startMainForm();
    EXPECT_TRUE(form().isEnabled());
    EXPECT_EQ(enabledActions(),
              (QStringList{"actConfigNew", "actConnect", "actDeviceHistory", "actDeviceRestore", "actDevices",
                           "actFileExit", "actFileImport", "actFileRestoreBackup", "actHelpAbout", "actHelpManual",
                           "actKeysFind", "actKeysUndo", "actKeysdatabase"}));
    EXPECT_TRUE(treeTexts().isEmpty());
    EXPECT_EQ(child<QLineEdit>("ledtUkupnoVlasnika")->text(), "0");
    EXPECT_EQ(keys().filter(), "DeviceConfigID = 'nemogu@aVarijant@'");
    EXPECT_TRUE(keys().isFiltered());
}

// A device written from the command line while the window is elsewhere: coming back to the window
// marks what differs from that write.
TEST_F(MainForm, ComingBackToTheWindowMarksWhatAnotherProgramWrote)
{
    startMainForm();
    fillStore({{"Ulaz"}, {"Zadnji"}}, {{"Ulaz", "01-000000000001-01", 1, "Ana"}});
    form().CreateTree();
    ASSERT_TRUE(markedConfigurations().isEmpty());
    const ConfigurationRecord ulaz = form().store().settingsRows().current();
    const WriteDigests beforeTheKey =
        DigestsOfWrite(ConfigurationToWriteFrom(ulaz, std::vector<KeyRecord>{}), {.settings = true, .keys = true});
    WriteHistoryEntry line;
    line.at = QDateTime::currentDateTime();
    line.source = "Ulaz";
    line.result = {WriteResult::Verified};
    line.settingsDigest = beforeTheKey.settings;
    line.keysDigest = beforeTheKey.keys;
    ASSERT_EQ(AppendWriteHistory(WriteHistoryPath(DevicesFolder(form().store().exchangeFolder())), line), QString());

    QEvent activated(QEvent::WindowActivate);
    QApplication::sendEvent(&form(), &activated);
    EXPECT_EQ(markedConfigurations(), QStringList{"Ulaz"});
}

TEST_F(MainForm, ArrowKeysMoveEverythingToTheNextConfiguration)
{
    startMainForm();
    // The numbers are the mode, the on time and the pause, the times in tenths of a second: 655 is
    // shown as 00:01:05.500 and 864000 as one day. In mode 0 the on-time line stands without a
    // value, although 3 is stored.
    fillStore({{"Izlaz", 0, 3, 655, "prvi opis"}, {"Ulaz", 2, 864000, 10, "drugi\r\nopis"}},
              {{"Izlaz", "F6-000000598E16-01", 1, "Ana"},
               {"Ulaz", "F6-000000598E16-01", 1, "Ana"},
               {"Ulaz", "00-000000000000-00", 2, "Bora"}});
    form().show();
    auto *list = child<QTableView>("dbgrdConfSettings");
    auto *memo = child<QPlainTextEdit>("DBMemo");
    list->setFocus();

    EXPECT_EQ(memo->toPlainText(), "prvi opis");
    EXPECT_EQ(treeTexts(), (QStringList{"PELU", "Uredjaj:", kModel, kMaxKeys,
                                        "Podesavanja:", kMode + "Ukljuci/Iskljuci", kOnTime, kPause + "00:01:05.500"}));
    EXPECT_EQ(child<QLineEdit>("ledtUkupnoVlasnika")->text(), "1");

    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(settings().value(u"DeviceConfigID").toString(), "Ulaz");
    // The stored \r\n comes back as \n, because the editor keeps lines as blocks and joins them
    // with \n.
    EXPECT_EQ(memo->toPlainText(), "drugi\nopis");
    // The first five lines, from the program's name to the heading of the settings, are the same
    // for both configurations.
    EXPECT_EQ(treeTexts().mid(5),
              (QStringList{kMode + "Impulsni sa prekidom", kOnTime + "1dan  00:00:00.000", kPause + "00:00:01.000"}));
    EXPECT_EQ(child<QLineEdit>("ledtUkupnoVlasnika")->text(), "2");
    // Ana's key is stored under both configurations, so the list has to go by the configuration
    // and not by the key.
    EXPECT_EQ(keyListColumn(2), (QStringList{"Ana", "Bora"}));

    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(memo->toPlainText(), "prvi opis");
    EXPECT_EQ(keyListColumn(2), (QStringList{"Ana"}));
}

TEST_F(MainForm, TabMovesTheFocusOnAndNeverTheCurrentRowNorIntoTheDescription)
{
    startMainForm();
    fillStore({{"Izlaz"}, {"Ulaz"}},
              {{"Izlaz", "F6-000000598E16-01", 1, "Ana"}, {"Izlaz", "00-000000000000-00", 2, "Bora"}});
    form().show();
    // Without an active window there is no focus widget, and the checks that the focus has left a
    // widget would pass without testing anything.
    QApplication::setActiveWindow(&form());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form()));
    for (const char *name : {"dbgrdConfSettings", "dbgrdKeys"}) {
        // By default a QTableView takes Tab as a step to the next cell and keeps the focus, going
        // on to the next row after the last column.
        auto *grid = child<QTableView>(name);
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Tab);
        EXPECT_NE(QApplication::focusWidget(), grid) << name;
        EXPECT_EQ(settings().value(u"DeviceConfigID").toString(), "Izlaz") << name;
        EXPECT_EQ(keys().value(u"Owner").toString(), "Ana") << name;
    }

    auto *memo = child<QPlainTextEdit>("DBMemo");
    form().action("actConfigEditNote")->trigger();
    QTest::keyClicks(memo, "opis");
    // A QPlainTextEdit normally inserts a tab character here. The stored text is compared without
    // one, so the key must only have moved the focus.
    QTest::keyClick(memo, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), memo);
    EXPECT_EQ(settings().state(), Table::State::Browse) << "leaving the description stores it";
    EXPECT_EQ(settings().value(u"Memo").toString(), "opis");
}

TEST_F(MainForm, ANameWithAQuoteShowsItsKeys)
{
    startMainForm();
    fillStore({{"O'Brien"}}, {{"O'Brien", "F6-000000598E16-01", 1, "Ana"}, {"OBrien", "F6-000000598E16-01", 1, "X"}});
    // The quote inside the name is doubled, as a single one would end the string early. The key
    // stored under OBrien would show up if the quote were dropped instead.
    EXPECT_EQ(keys().filter(), "DeviceConfigID = 'O''Brien'");
    EXPECT_EQ(keyListColumn(2), (QStringList{"Ana"}));
    EXPECT_EQ(child<QLineEdit>("ledtUkupnoVlasnika")->text(), "1");
}

TEST_F(MainForm, TitleClicksSortTheKeyList)
{
    startMainForm();
    // The rows are given in none of the orders expected below, so each order has to come from
    // sorting.
    fillStore({{"Ulaz"}}, {{"Ulaz", "33-000000000003-01", 2, "Ana"},
                           {"Ulaz", "11-000000000001-01", 1, "Cica"},
                           {"Ulaz", "22-000000000002-01", 1, "Bora"}});
    // Before any click the rows stand by group and then by owner: Bora and Cica of group 1, then
    // Ana of group 2.
    EXPECT_EQ(keyListColumn(1), (QStringList{"1", "1", "2"}));
    EXPECT_EQ(keyListColumn(2), (QStringList{"Bora", "Cica", "Ana"}));

    QHeaderView *titles = child<QTableView>("dbgrdKeys")->horizontalHeader();
    // The first click is repeated because a second one on the same title must keep the order, not
    // reverse it. The click on the group title also tests the second field: Bora and Cica share
    // group 1, and Bora comes first although the order before had Cica first.
    const struct
    {
        int column;
        const char *index;
        QStringList owners;
    } clicks[] = {
        {2, "Owner; Group; KeyID", {"Ana", "Bora", "Cica"}},
        {2, "Owner; Group; KeyID", {"Ana", "Bora", "Cica"}},
        {0, "KeyID; Group; Owner", {"Cica", "Bora", "Ana"}},
        {1, "Group; Owner; KeyID", {"Bora", "Cica", "Ana"}},
    };
    auto *grid = child<QTableView>("dbgrdKeys");
    for (const auto &click : clicks) {
        // Puts the current row at the end, so that finding it at 0 afterwards proves that the sort
        // moved it.
        keys().last();
        EXPECT_EQ(grid->currentIndex().row(), 2) << "the grid follows the table's current row";
        // Emitting the signal stands in for the mouse click, so the window need not be shown.
        emit titles->sectionClicked(click.column);
        EXPECT_EQ(keys().indexFieldNames(), click.index);
        EXPECT_EQ(keyListColumn(2), click.owners);
        EXPECT_EQ(keys().recNo(), 0) << "the first row of the new order is current";
        EXPECT_EQ(grid->currentIndex().row(), 0);
    }
}

// The columns share the grid's width as 126 : 50 : 282, but an identifier is always shown whole:
// the owner column gives up what the identifier needs beyond its share.
TEST_F(MainForm, KeyListColumnsShareItsWidthAndShowWholeIdentifiers)
{
    startMainForm();
    // One identifier for each hexadecimal digit, such as AA-AAAAAAAAAAAA-AA. Digits may differ in
    // width in the font, and the widest one decides what the column needs.
    QList<KeyRow> rows;
    for (const QChar digit : QStringLiteral("0123456789ABCDEF"))
        rows << KeyRow{"Ulaz", QString("%1-%2-%1").arg(QString(2, digit), QString(12, digit)), 1, "Ana"};
    fillStore({{"Ulaz"}}, rows);
    form().show();
    auto *grid = child<QTableView>("dbgrdKeys");
    grid->resize(1000, 800);
    grid->resizeColumnToContents(0);
    const int identifier = grid->columnWidth(0); // what the widest identifier needs, by Qt's own measure
    // At 497 the columns get just their shares, 126 + 50 + 282 = 458; at 1200 they grow about 2.53
    // times. Should an identifier need 140, the first column takes 140 at the smaller width and
    // the owner column falls to 282 - 14 = 268, while the group column keeps its 50.
    const struct
    {
        int gridWidth;
        int id, group, owner;
    } cases[] = {
        {1200, 319, 126, 714},
        {497, qMax(126, identifier), 50, 282 - qMax(0, identifier - 126)},
    };
    for (const auto &c : cases) {
        grid->resize(c.gridWidth, 800);
        EXPECT_EQ(grid->columnWidth(0), c.id) << c.gridWidth;
        EXPECT_EQ(grid->columnWidth(1), c.group) << c.gridWidth;
        EXPECT_EQ(grid->columnWidth(2), c.owner) << c.gridWidth;
        EXPECT_GE(grid->columnWidth(0), identifier) << c.gridWidth;
    }
}

TEST_F(MainForm, DoubleClickOnTheSettingsPartOfTheTreeOpensTheEditor)
{
    startMainForm();
    fillStore({{"Ulaz"}});
    form().show();
    auto *tree = child<QTreeWidget>("TreeView");
    // The tree has eight lines: 0 is the root, 1 the device with its values at 2 and 3, and 4 the
    // settings with their values at 5 to 7. So the editor has to open from index 4 on.
    for (int index = 0; index < 8; ++index) {
        QTreeWidgetItemIterator it(tree);
        for (int i = 0; i < index; ++i)
            ++it;
        tree->setCurrentItem(*it);
        // Collapsed before each signal, so that an expanded tree afterwards can only come from
        // that signal.
        tree->collapseAll();
        emit tree->itemClicked(*it, 0);
        EXPECT_TRUE(tree->topLevelItem(0)->isExpanded()) << "a click expands everything again";
        tree->collapseAll();
        emit tree->itemDoubleClicked(*it, 0);
        QWidget *editor = openWindow("frmConfigForm");
        EXPECT_EQ(editor != nullptr, index >= 4) << index;
        EXPECT_EQ(form().isEnabled(), editor == nullptr) << index;
        EXPECT_TRUE(tree->topLevelItem(0)->isExpanded() && tree->topLevelItem(0)->child(1)->isExpanded()) << index;
        if (editor)
            editor->close();
        EXPECT_TRUE(form().isEnabled()) << index;
    }
}

TEST_F(MainForm, AnEmptyLockOnTimeBeepsAndLeavesTheTimeLinesOut)
{
    startMainForm();
    // The empty QVariant leaves the on time null, which is not the same as a stored 0.
    fillStore({{"Ulaz", 1, QVariant(), 10}}, {{"Ulaz", "F6-000000598E16-01", 1, "Ana"}});
    // Filling the store may build the tree more than once, so this check asks for at least one
    // beep. Taking the beeps also clears them, which lets the single CreateTree below be held to
    // exactly one.
    EXPECT_GE(m_dialogs->takeBeeps(), 1);
    form().CreateTree();
    EXPECT_EQ(m_dialogs->takeBeeps(), 1);
    // The pause line is left out as well, although its value of 10 is present.
    EXPECT_EQ(treeTexts(), (QStringList{"PELU", "Uredjaj:", kModel, kMaxKeys, "Podesavanja:", kMode + "Impulsni"}));
    EXPECT_EQ(child<QLineEdit>("ledtUkupnoVlasnika")->text(), "1");
    EXPECT_TRUE(form().action("actKeysDeleteOne")->isEnabled());
    EXPECT_TRUE(form().action("actSettings")->isEnabled());
}

TEST_F(MainForm, FirstStartInAnEmptyFolderCreatesBothDataFiles)
{
    startMainForm();
    // Both files are looked for while the window is still open, so it is the start that makes them
    // and not the save at the close.
    EXPECT_TRUE(QFile::exists(m_folder->file("data/Database.xml")));
    EXPECT_TRUE(QFile::exists(m_folder->file("data/KeysDatabase.xml")));
    EXPECT_TRUE(settings().isEmpty());
}

TEST_F(MainForm, AStoreThatFailsToLoadKeepsTheWindowDisabledAndIsNotOverwritten)
{
    // The broken file has to be in place before startMainForm, which loads the store.
    QDir().mkdir(m_folder->file("data"));
    const QByteArray broken = "<DATAPACKET Version=\"2.0\"><METADATA>";
    {
        QFile file(m_folder->file("data/Database.xml"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(broken);
    }
    startMainForm();
    const QList<ScriptedDialogs::Message> shown = m_dialogs->takeMessages();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].kind, Dialogs::Kind::Error);
    EXPECT_FALSE(form().isEnabled());

    // A window disabled by a failed load can still be closed, unlike one disabled by a command's
    // window. The close must not save, because the empty tables would replace the user's file.
    EXPECT_TRUE(form().close());
    QFile file(m_folder->file("data/Database.xml"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), broken);
}

TEST_F(MainForm, AFailedSaveKeepsTheWindowOpenAndTheNextCloseSavesAgain)
{
    startMainForm();
    fillStore({{"Izlaz"}, {"Ulaz"}},
              {{"Izlaz", "F6-000000598E16-01", 1, "Ana"}, {"Ulaz", "00-000000000000-00", 2, "Bora"}});
    form().show();
    // A folder where the store file should be makes its save fail.
    const QString storeFile = m_folder->file("data/Database.xml");
    // The file has to go first, as a folder cannot be made under a name already taken.
    ASSERT_TRUE(QFile::remove(storeFile));
    ASSERT_TRUE(QDir().mkdir(storeFile));

    // No to the question about ending without saving: the close is called off and the data stays
    // in the window.
    m_dialogs->answerConfirm(false);
    EXPECT_FALSE(form().close());
    m_dialogs->expectMessages(
        {{Dialogs::Kind::Error, "Cannot save DataBase file!\rCannot write " + storeFile + ": Is a directory."}});
    EXPECT_EQ(m_dialogs->takeQuestions(), QStringList{kEndWithoutSaving});
    EXPECT_TRUE(form().isVisible());
    // The window goes on showing, and its commands work on, the current configuration's keys alone.
    EXPECT_EQ(keys().filter(), "DeviceConfigID = 'Izlaz'");
    EXPECT_EQ(keys().recordCount(), 1);
    EXPECT_EQ(keyListColumn(0), QStringList{"F6-000000598E16-01"});
    EXPECT_EQ(child<QLineEdit>("ledtUkupnoVlasnika")->text(), "1");
    // The panes still follow the configuration list.
    auto *list = child<QTableView>("dbgrdConfSettings");
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(keyListColumn(0), QStringList{"00-000000000000-00"});
    EXPECT_EQ(child<QLineEdit>("ledtUkupnoVlasnika")->text(), "1");

    // With the obstacle gone the next close saves, although nothing was edited since the failure.
    // A failed save must therefore leave the data marked as unsaved.
    ASSERT_TRUE(QDir().rmdir(storeFile));
    EXPECT_TRUE(form().close());
    QFile file(storeFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("DeviceConfigID=\"Ulaz\""));
}

TEST_F(MainForm, WhenTheDataFolderMayNotBeWrittenTheCloseOffersToEndWithoutSaving)
{
    startMainForm();
    fillStore({{"Ulaz"}}, {{"Ulaz", "F6-000000598E16-01", 1, "Ana"}});
    form().show();
    const QString dataFolder = m_folder->file("data");
    const QString storeFile = m_folder->file("data/Database.xml");
    const QByteArray emptyStore = fileBytes(storeFile);
    // The folder is closed to writing while the store file itself stays writable, as asserted
    // below. The save still has to fail, so it depends on the folder's permission and not on the
    // file's alone.
    ASSERT_TRUE(QFile::setPermissions(dataFolder, QFile::ReadOwner | QFile::ExeOwner));
    // Runs even when an assertion leaves the test early. A folder without write permission could
    // not be emptied when the test's files are removed.
    const auto writableAgain =
        qScopeGuard([&] { QFile::setPermissions(dataFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); });
    FilePermissionsEnforced enforced;
    ASSERT_TRUE(QFileInfo(storeFile).isWritable());

    const ScriptedDialogs::Message error = {Dialogs::Kind::Error, "Cannot save DataBase file!\rCannot write " +
                                                                      storeFile + ": Permission denied."};
    m_dialogs->answerConfirm(false);
    EXPECT_FALSE(form().close());
    m_dialogs->expectMessages({error});
    EXPECT_EQ(m_dialogs->takeQuestions(), QStringList{kEndWithoutSaving});
    // The same question is also recorded among those with No as the default, so pressing Enter
    // without reading keeps the data.
    EXPECT_EQ(m_dialogs->takeDefaultNoQuestions(), QStringList{kEndWithoutSaving});
    EXPECT_TRUE(form().isVisible());
    EXPECT_EQ(settings().recordCount(), 1);
    EXPECT_EQ(keyListColumn(0), QStringList{"F6-000000598E16-01"});

    // Yes does not skip the save: it is tried again, its error is shown once more, and only then
    // does the window close.
    m_dialogs->answerConfirm(true);
    EXPECT_TRUE(form().close());
    m_dialogs->expectMessages({error});
    EXPECT_EQ(m_dialogs->takeQuestions(), QStringList{kEndWithoutSaving});
    // Compared with the bytes read before the folder was closed to writing, so neither failed save
    // may have changed the file.
    EXPECT_EQ(fileBytes(storeFile), emptyStore);
}

TEST_F(MainForm, RunningOutOfMemoryAtTheSaveKeepsTheWindowAndItsData)
{
    startMainForm();
    fillStore({{"Ulaz"}}, {{"Ulaz", "F6-000000598E16-01", 1, "Ana"}});
    form().show();
    const QString storeFile = m_folder->file("data/Database.xml");
    // The hook throws at the write step only and returns 0 at the others, so the save gets as far
    // as writing. The hook it replaces is kept so that it can be put back.
    WriteStepHook previous = setWriteStepHook([](WriteStep step) -> int {
        if (step == WriteStep::Write)
            throw std::bad_alloc();
        return 0;
    });
    // The hook is shared by all writes of the process, so it must be put back even if an assertion
    // ends this test early.
    const auto hookGone = qScopeGuard([&] { setWriteStepHook(std::move(previous)); });

    m_dialogs->answerConfirm(false);
    EXPECT_FALSE(form().close());
    m_dialogs->expectMessages(
        {{Dialogs::Kind::Error, "Cannot save DataBase file!\rCannot write " + storeFile + ": not enough memory."}});
    EXPECT_EQ(m_dialogs->takeQuestions(), QStringList{kEndWithoutSaving});
    EXPECT_TRUE(form().isVisible());
    EXPECT_EQ(keyListColumn(0), QStringList{"F6-000000598E16-01"});

    // An empty hook ends the failure for the second close; the guard above still puts the former
    // hook back at the end.
    setWriteStepHook({});
    EXPECT_TRUE(form().close());
    EXPECT_TRUE(fileBytes(storeFile).contains("KeyID=\"F6-000000598E16-01\""));
}

TEST_F(MainForm, ConnectWithoutADeviceBeepsAndSaysSo)
{
    // Unplugged before the window is made, so the start has to manage without a device too.
    m_device.driver().unplug();
    startMainForm();
    form().action("actConnect")->trigger();
    EXPECT_EQ(m_dialogs->takeBeeps(), 1);
    m_dialogs->expectMessages({{Dialogs::Kind::Error, "Uredjaj nije prikljucen na racunar!"}});
    EXPECT_TRUE(form().isEnabled());
}

TEST_F(MainForm, ACommandWindowKeepsTheMainWindowUntilItClosesAndIsThenDestroyed)
{
    startMainForm();
    fillStore({{"Ulaz"}});
    form().show();
    form().action("actSettings")->trigger();
    // A QPointer becomes null when its widget is deleted, which is how the last check sees the
    // deletion. A plain pointer would be left dangling.
    QPointer<QWidget> editor = openWindow("frmConfigForm");
    ASSERT_TRUE(editor);
    EXPECT_FALSE(form().isEnabled());
    EXPECT_FALSE(form().close()) << "the main window stays while a command's window is open";
    EXPECT_TRUE(form().isVisible());
    editor->showMinimized();
    // The change of state is delivered as an event, so it has to be processed before the check
    // means anything.
    QApplication::processEvents();
    EXPECT_FALSE(form().isEnabled()) << "a minimised window is still open";
    editor->showNormal();
    QApplication::processEvents();

    QApplication::setActiveWindow(editor);
    editor->close();
    EXPECT_TRUE(form().isEnabled());
    EXPECT_TRUE(QTest::qWaitForWindowActive(&form())) << "the keyboard goes back to the main window";
    // A deferred deletion waits for control to return to an event loop, and none is running in the
    // test. Sending these events by hand carries the deletion out.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(editor.isNull());
}

TEST_F(MainForm, TheModalWindowsOfTheRunCloseWithTheirButton)
{
    startMainForm();
    form().show();
    const struct
    {
        const char *window;
        const char *button;
        std::function<void()> open;
    } windows[] = {
        {"frmiButtonExplane", "btnZatvori", [this] { form().showKeyIdExplanation(); }},
        {"AboutBox", "", [this] { form().action("actHelpAbout")->trigger(); }},
    };
    for (const auto &w : windows) {
        QStringList seen;
        // Queued before the window opens, because open() does not return until the window is
        // closed. The timer fires in the event loop that the modal window runs, and there the
        // window can be read and closed.
        QTimer::singleShot(0, [&] {
            QWidget *window = openWindow(w.window);
            ASSERT_NE(window, nullptr) << w.window;
            for (QLabel *label : window->findChildren<QLabel *>())
                seen << label->text();
            seen << window->windowTitle();
            // An empty button name stands for a dialog that is accepted directly.
            if (*w.button)
                window->findChild<QPushButton *>(w.button)->click();
            else
                static_cast<QDialog *>(window)->accept();
        });
        w.open(); // returns once the window is closed
        EXPECT_EQ(openWindow(w.window), nullptr);
        if (QString(w.window) == "frmiButtonExplane")
            EXPECT_TRUE(seen.contains("iButton ID Code") && seen.contains("primer kako se cita ID kljuca:") &&
                        seen.contains("F6-000000598E16-01"))
                << seen.join('|').toStdString();
        else
            EXPECT_TRUE(seen.contains("About"));
    }
}

TEST_F(MainForm, ARaiseRequestRestoresAMinimisedWindow)
{
    startMainForm();
    form().showMinimized();
    form().bringToFront();
    EXPECT_FALSE(form().isMinimized());
    EXPECT_TRUE(form().isVisible());

    // With a command's window open, that window comes to the front, not the disabled main window.
    fillStore({{"Ulaz"}});
    form().action("actSettings")->trigger();
    QWidget *editor = openWindow("frmConfigForm");
    ASSERT_NE(editor, nullptr);
    // Makes the main window the active one first, so that an active editor afterwards is due to
    // bringToFront.
    QApplication::setActiveWindow(&form());
    form().bringToFront();
    EXPECT_TRUE(QTest::qWaitForWindowActive(editor));

    // The window system minimised the editor: a raise request brings it back too.
    editor->showMinimized();
    QApplication::setActiveWindow(&form());
    form().bringToFront();
    EXPECT_FALSE(editor->isMinimized());
    EXPECT_TRUE(QTest::qWaitForWindowActive(editor));
}

// A window manager may minimise a command's window all the same: the disabled main window, clicked
// or asked to close, brings it back instead of leaving the user at a window that answers nothing.
TEST_F(MainForm, TurningToTheDisabledMainWindowBringsItsCommandWindowBack)
{
    startMainForm();
    fillStore({{"Ulaz"}});
    form().show();
    form().action("actSettings")->trigger();
    QWidget *editor = openWindow("frmConfigForm");
    ASSERT_NE(editor, nullptr);

    editor->showMinimized();
    // Activating the main window has to be enough here; bringToFront is not called.
    QApplication::setActiveWindow(&form());
    // Both conditions are waited for together, since the window system reports the restored state
    // and the activation through separate events.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !editor->isMinimized() && QApplication::activeWindow() == editor; }));

    editor->showMinimized();
    // The close is refused and still has an effect: the minimised editor has to come back before
    // the next activation.
    EXPECT_FALSE(form().close());
    EXPECT_FALSE(editor->isMinimized());
    EXPECT_TRUE(QTest::qWaitForWindowActive(editor));
    EXPECT_TRUE(form().isVisible());
    EXPECT_FALSE(form().isEnabled());

    editor->close();
    EXPECT_TRUE(form().close()) << "closed, the command's window no longer holds the main window";
}

TEST_F(MainForm, CommandWindowsHaveAFixedBorderWithOnlyTheSystemMenuAndStayWithTheMainWindow)
{
    startMainForm();
    fillStore({{"Ulaz"}});
    form().show();
    const struct
    {
        const char *action;
        const char *window;
    } windows[] = {
        {"actSettings", "frmConfigForm"},
        {"actConfigNew", "frmNewConfig"},
        {"actConfigCopyAs", "frmCloneConfig"},
    };
    for (const auto &w : windows) {
        form().action(w.action)->trigger();
        QWidget *window = openWindow(w.window);
        ASSERT_NE(window, nullptr) << w.window;
        const Qt::WindowFlags flags = window->windowFlags();
        // Without the customize hint the window system would add its own buttons.
        EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint) && flags.testFlag(Qt::WindowSystemMenuHint) &&
                    flags.testFlag(Qt::WindowCloseButtonHint))
            << w.window;
        EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint)) << w.window;
        EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint)) << w.window;
        // Equal smallest and largest sizes are what fixes a window's size in Qt.
        EXPECT_EQ(window->minimumSize(), window->maximumSize()) << w.window << ": the user cannot resize it";
        // The native handle exists only once a window has been shown, which is also why the main
        // window is shown first. The transient parent tells the window system that the two belong
        // together.
        ASSERT_NE(window->windowHandle(), nullptr);
        EXPECT_EQ(window->windowHandle()->transientParent(), form().windowHandle()) << w.window;
        window->close();
        EXPECT_TRUE(form().isEnabled());
    }
}

// Item captions of a menu in order, a separator as "-"; a shortcut shown beside a caption is left out.
QStringList itemCaptions(const QMenu *menu)
{
    QStringList captions;
    for (const QAction *item : menu->actions())
        captions << (item->isSeparator() ? QStringLiteral("-") : item->text().section('\t', 0, 0));
    return captions;
}

TEST_F(MainForm, MenusListTheirCommandsInOrder)
{
    startMainForm();
    const struct
    {
        const char *menu;
        QStringList items;
    } menus[] = {
        {"&File", {"-", "&Uvezi", "&Izvezi", "-", "Izvestaj", "-", "&Vrati rezervnu kopiju...", "-", "Izlaz"}},
        {"&Konfiguracija", {"&Nova", "&Brisi", "&Kopiraj kao", "-", "Izmeni &opis"}},
        {"Po&desavanja", {"&Podesi"}},
        {"K&ljucevi",
         {"&Dodaj novi", "Izm&eni", "&Izbrisi jedan", "Izbrisi &sve", "-", "&Pronadji kljuc...", "-",
          "&Uvezi listu iz CSV...", "Izvezi listu u &CSV...", "-", "&Baza kljuceva sa imenima vlasnika"}},
        {"&Uredjaj", {"Povezivanje", "-", "&Vrati snimak u uredjaj...", "Istorija &upisa", "U&redjaji"}},
        {"&Pomoc", {"&Uputstvo", "&O programu..."}},
        {"PopupMenuSettings", {"&Nova", "&Brisi", "&Kopiraj kao"}},
        {"PopupMenuKeys",
         {"Otkazi (Undo)", "-", "Iseci (Cut)", "Kopiraj (Copy)", "Nalepi (Paste)", "-", "&Izbrisi (Delete)",
          "Izbrisi &sve (Delete All)", "-", "Izm&eni (Edit)"}},
    };
    QStringList titles;
    for (const QAction *entry : form().menuBar()->actions())
        titles << entry->text();
    EXPECT_EQ(titles, (QStringList{"&File", "&Konfiguracija", "Po&desavanja", "K&ljucevi", "&Uredjaj", "&Pomoc"}));
    for (const auto &m : menus) {
        const QMenu *menu = form().findChild<QMenu *>(m.menu);
        for (const QAction *entry : form().menuBar()->actions())
            if (entry->text() == m.menu)
                menu = entry->menu();
        ASSERT_NE(menu, nullptr) << m.menu;
        EXPECT_EQ(itemCaptions(menu), m.items) << m.menu;
    }
}

// What a menu shows for its item: the caption, and after a tab the shortcut the menu draws beside it.
QString shownItemText(QMenu *menu, QAction *item)
{
    // initStyleOption is protected in QMenu, and the using declaration makes it accessible through
    // MenuLook. As the function is still QMenu's own, its address is a pointer to a member of
    // QMenu and can be called on any menu.
    struct MenuLook : QMenu
    {
        using QMenu::initStyleOption;
    };
    // Reached through a member pointer: the menu is no MenuLook, so it is never cast to one.
    const auto initStyleOption = &MenuLook::initStyleOption;
    QStyleOptionMenuItem option;
    (menu->*initStyleOption)(&option, item);
    return option.text;
}

// The command an item runs: its own action, or the action a mirrored item stands for.
QString commandOf(const QAction *item)
{
    // A mirrored item bears its command's name with "Item" at the end: actDeviceRestoreItem gives
    // actDeviceRestore. Other names come back unchanged, so the function serves menu items and
    // toolbar buttons alike.
    QString name = item->objectName();
    if (name.endsWith("Item"))
        name.chop(4);
    return name;
}

TEST_F(MainForm, EveryToolbarCommandIsInTheMenuWithItsShortcutShown)
{
    startMainForm();
    QHash<QString, QString> shownInMenus; // command -> item text as the menu shows it
    for (QAction *entry : form().menuBar()->actions())
        for (QAction *item : entry->menu()->actions())
            if (!item->isSeparator())
                shownInMenus.insert(commandOf(item), shownItemText(entry->menu(), item));
    // A QToolBar has an extension button of its own among its children, and the pattern leaves it
    // out.
    for (QToolButton *button : child<QToolBar>("ToolBar")->findChildren<QToolButton *>(QRegularExpression("^tbtn"))) {
        const QString command = commandOf(button->defaultAction());
        ASSERT_TRUE(shownInMenus.contains(command)) << command.toStdString() << " has no menu item";
        // Compared in the native form, which is how the menu draws it. A command without a
        // shortcut only has to be in a menu.
        const QKeySequence shortcut = form().action(command)->shortcut();
        if (!shortcut.isEmpty()) {
            EXPECT_TRUE(shownInMenus[command].endsWith('\t' + shortcut.toString(QKeySequence::NativeText)))
                << shownInMenus[command].toStdString();
        }
    }
    // One fixed example: if all shortcuts were lost, the loop above would have nothing to compare
    // and would pass.
    EXPECT_TRUE(shownInMenus["actConnect"].endsWith("\tCtrl+L")) << shownInMenus["actConnect"].toStdString();
}

TEST_F(MainForm, ToolbarButtonsRunTheirCommandsInOrderAroundTheCounter)
{
    startMainForm();
    auto *bar = child<QToolBar>("ToolBar");
    // Each entry: a button's name and the command it runs, a gap as "-", the counter as "counter".
    QStringList entries;
    for (QAction *entry : bar->actions()) {
        QWidget *shown = bar->widgetForAction(entry);
        if (entry->isSeparator())
            entries << "-";
        else if (auto *button = qobject_cast<QToolButton *>(shown))
            entries << shown->objectName() + "=" + button->defaultAction()->objectName();
        else
            entries << "counter";
    }
    EXPECT_EQ(
        entries,
        (QStringList{"tbtnConfNew=actConfigNew", "tbtnConfDelete=actConfigDelete", "tbtnConfCopyAs=actConfigCopyAs",
                     "tbtnConfEditNote=actConfigEditNote", "-", "tbtnConfig=actSettings", "tbtnAddOwner=actKeysAddNew",
                     "tbtnEditOwner=actKeysEditOwner", "tbtnDeleteOwner=actKeysDeleteOne",
                     "tbtnDeleteAllOwners=actKeysDeleteAllItem", "tbtnFindKey=actKeysFind", "counter", "-",
                     "tbtnConnect=actConnect", "tbtnRestore=actDeviceRestoreItem", "tbtnDevices=actDevices"}));
    auto *counter = child<QLineEdit>("ledtUkupnoVlasnika");
    const QList<QLabel *> labels = counter->parentWidget()->findChildren<QLabel *>();
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0]->text(), "     U listi     ");
    EXPECT_TRUE(counter->isReadOnly());
    EXPECT_TRUE(counter->font().bold());
}

// How dark an image is: the darkness of each pixel weighted by how opaque it is.
double ink(const QPixmap &pixmap)
{
    // In this format the colours are not multiplied by alpha, so darkness and opacity can be
    // weighed separately. An opaque black pixel adds 1, a half-transparent one about 0.5, and a
    // white or clear one 0.
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    double sum = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            sum += qAlpha(pixel) / 255.0 * (255 - qGray(pixel)) / 255.0;
        }
    }
    return sum;
}

// At the window's narrowest the bar has no room for its last buttons: they are left to its extension
// button, which shows, and a click on it opens the bar whole, so that no command is lost.
TEST_F(MainForm, EveryToolbarCommandStaysReachableAtTheNarrowestWindow)
{
    startMainForm();
    form().show();
    form().resize(form().minimumWidth(), form().height());
    form().layout()->activate();
    QApplication::sendPostedEvents();
    auto *bar = child<QToolBar>("ToolBar");
    auto *extension = bar->findChild<QToolButton *>("qt_toolbar_ext_button");
    ASSERT_NE(extension, nullptr);
    const QList<QToolButton *> buttons = bar->findChildren<QToolButton *>(QRegularExpression("^tbtn"));
    const auto onTheBar = [&] {
        QStringList whole;
        for (QToolButton *button : buttons)
            if (button->isVisible() && bar->rect().contains(button->geometry()))
                whole << button->objectName();
        return whole;
    };
    const QStringList shown = onTheBar();
    EXPECT_LT(shown.size(), buttons.size()) << "every command fits: " << shown.join(' ').toStdString();
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_TRUE(extension->isVisible());
    extension->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return onTheBar().size() == buttons.size(); }, 5000))
        << "opened, the bar shows " << onTheBar().join(' ').toStdString();
    extension->click();
}

TEST_F(MainForm, ToolbarButtonsStandInOneLineAndTheirIconsFadeWhenDisabled)
{
    startMainForm();
    auto *bar = child<QToolBar>("ToolBar");
    const QList<QToolButton *> buttons = bar->findChildren<QToolButton *>(QRegularExpression("^tbtn"));
    ASSERT_EQ(buttons.size(), 13);
    for (QToolButton *button : buttons) {
        const QString name = button->objectName();
        const QIcon icon = button->icon();
        const QPixmap enabled = icon.pixmap(bar->iconSize());
        // A smaller image would lift the button's caption above the others.
        EXPECT_EQ(enabled.size(), bar->iconSize()) << name.toStdString();
        // Dark, black-and-white images too: the disabled look keeps well under half of the ink.
        EXPECT_LT(ink(icon.pixmap(bar->iconSize(), QIcon::Disabled)), 0.4 * ink(enabled)) << name.toStdString();
    }
}

// The pixels on an image's outlines: those neither clear nor opaque. A drawing made for the size
// has outlines a pixel wide; a small image scaled up has them as wide as the scale.
int outlinePixels(const QPixmap &pixmap)
{
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    // A pixel counts when its alpha lies between 41 and 214, which leaves out nearly clear and
    // nearly opaque ones. The condition is added as 0 or 1.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 40 && qAlpha(image.pixel(x, y)) < 215;
    return count;
}

TEST_F(MainForm, ToolbarIconsAreDrawnForEachScaleOfTheScreen)
{
    startMainForm();
    auto *bar = child<QToolBar>("ToolBar");
    const QSize size = bar->iconSize();
    // Summed over all the buttons, so that a single icon with few soft edges does not decide the
    // result.
    int outlinesAtOne = 0;
    int outlinesAtTwo = 0;
    for (QToolButton *button : bar->findChildren<QToolButton *>(QRegularExpression("^tbtn"))) {
        const std::string name = button->objectName().toStdString();
        const QIcon icon = button->icon();
        for (qreal scale : {1.0, 1.5, 2.0}) {
            // The size is given in logical pixels: an icon of 24 at scale 1.5 has 36 real pixels
            // on each side and still reports 24 as its independent size.
            const QPixmap pixmap = icon.pixmap(size, scale);
            EXPECT_EQ(pixmap.size(), (QSizeF(size) * scale).toSize()) << name << " at " << scale;
            EXPECT_EQ(pixmap.deviceIndependentSize(), QSizeF(size)) << name << " at " << scale;
            // The same drawing over the whole size: its ink grows with the area.
            const double inkRatio = ink(pixmap) / ink(icon.pixmap(size, 1.0));
            // At scale 2 the ink should be 4 times as much, and 3 to 5 passes. A small image
            // placed unscaled in a larger pixmap would stay near 1 and fail.
            EXPECT_NEAR(inkRatio, scale * scale, 0.25 * scale * scale) << name << " at " << scale;
        }
        outlinesAtOne += outlinePixels(icon.pixmap(size, 1.0));
        outlinesAtTwo += outlinePixels(icon.pixmap(size, 2.0));
    }
    // Outlines twice as long at twice the scale, but no wider: about twice the outline pixels, where
    // images of 24 pixels scaled up have them twice as wide too (six to eight times as many here).
    EXPECT_LT(outlinesAtTwo, 3.5 * outlinesAtOne)
        << outlinesAtOne << " outline pixels at 1, " << outlinesAtTwo << " at 2";
}

TEST_F(MainForm, AMirroredItemRunsAndFollowsItsCommand)
{
    startMainForm();
    fillStore({{"Ulaz"}});
    form().show();
    QMenu *settingsMenu = nullptr;
    for (const QAction *entry : form().menuBar()->actions())
        if (entry->text() == "Po&desavanja")
            settingsMenu = entry->menu();
    ASSERT_NE(settingsMenu, nullptr);
    QAction *item = settingsMenu->actions().value(0);
    EXPECT_TRUE(item->isEnabled());
    item->trigger();
    QWidget *editor = openWindow("frmConfigForm");
    ASSERT_NE(editor, nullptr);
    editor->close();

    form().action("actSettings")->setEnabled(false);
    EXPECT_FALSE(item->isEnabled());
}

TEST_F(MainForm, HintsSplitIntoToolTipAndStatusBarText)
{
    startMainForm();
    form().resize(1000, 600);
    form().show();
    QAction *connect = form().action("actConnect");
    EXPECT_EQ(connect->toolTip(), "Povezivanje");
    EXPECT_EQ(connect->statusTip(), "Povezivanje sa uredjajem (uredjaj mora biti povezan USB kablom na racunar)");
    EXPECT_EQ(child<QToolButton>("tbtnDeleteAllOwners")->toolTip(), "Izbrisi sve");

    // Qt sends this event to show a status tip when the mouse is over an action; sending it
    // directly needs no mouse.
    QStatusTipEvent hover(connect->statusTip());
    QApplication::sendEvent(&form(), &hover);
    auto *hint = child<QLabel>("StatusPanel0");
    EXPECT_EQ(hint->text(), connect->statusTip());
    // The hint takes the width of the status bar less 100, so a bar of 1000 leaves it 900. The
    // size set at the start gives the bar room for that.
    EXPECT_EQ(hint->width(), form().statusBar()->width() - 100);
    auto *version = child<QLabel>("StatusPanel1");
    EXPECT_EQ(version->text(), "   v1.02");
    EXPECT_EQ(version->width(), 50);
}

TEST_F(MainForm, ItsSmallestSizeIs871By520AsFarAsTheScreenHoldsIt)
{
    startMainForm();
    // Clears a maximised or full-screen state, in which the window's size would be set by the
    // screen.
    form().setWindowState(Qt::WindowNoState);
    form().show();
    const QSize screen = form().screen()->availableGeometry().size();
    // The screen has to hold the window with its frame, while minimumSize counts the inside alone.
    // On a screen of 800 x 600 with a frame of 2 x 30 the limit is 798 x 570, so the smallest size
    // becomes 798 x 520.
    const QSize frame = form().frameGeometry().size() - form().geometry().size();
    EXPECT_EQ(form().minimumSize(), QSize(871, 520).boundedTo(screen - frame))
        << "on a screen of " << screen.width() << "x" << screen.height();
    form().resize(form().minimumSize());
    EXPECT_LE(form().frameGeometry().width(), screen.width());
    EXPECT_LE(form().frameGeometry().height(), screen.height());
}

TEST_F(MainForm, AnEmptyStartSaysHowToBeginUntilTheListsFill)
{
    startMainForm();
    form().show();
    auto *configHint = child<QLabel>("dbgrdConfSettingsEmptyHint");
    auto *keyHint = child<QLabel>("dbgrdKeysEmptyHint");
    EXPECT_TRUE(configHint->isVisible());
    EXPECT_TRUE(configHint->text().contains("Konfiguracija, Nova"));
    EXPECT_TRUE(configHint->text().contains("Uredjaj, Povezivanje"));
    EXPECT_TRUE(keyHint->isVisible());
    EXPECT_EQ(child<QTableView>("dbgrdConfSettings")->accessibleDescription(), configHint->text());

    fillStore({{"Ulaz"}}, {{"Ulaz", "F6-000000598E16-01", 1, "Ana"}});
    EXPECT_FALSE(configHint->isVisible());
    EXPECT_FALSE(keyHint->isVisible());
    EXPECT_TRUE(child<QTableView>("dbgrdConfSettings")->accessibleDescription().isEmpty());
}

TEST_F(MainForm, AnExportEndsWithAStatusLineNamingTheFileThatOpensItsFolder)
{
    startMainForm();
    fillStore({{"Ulaz"}});
    form().show();
    const QString path = m_folder->path() + "/Izvoz.puc";
    m_dialogs->answerFileName(path);
    form().action("actFileExport")->trigger();
    m_dialogs->takeFileRequests();
    m_dialogs->takeBeeps();
    auto *line = child<QLabel>("StatusPanel0");
    EXPECT_EQ(line->text(), QStringLiteral("Izvezeno u: <a href=\"%1\">%2</a>")
                                .arg(QFileInfo(path).absolutePath(), QDir::toNativeSeparators(path)));
    QStatusTipEvent hover(QStringLiteral("Nova|Dodaj"));
    QApplication::sendEvent(&form(), &hover);
    QStatusTipEvent leave{QString()};
    QApplication::sendEvent(&form(), &leave);
    EXPECT_TRUE(line->text().contains(QDir::toNativeSeparators(path))) << "a hint passes, the file's line stays";
}

TEST_F(MainForm, ExitClosesTheWindow)
{
    startMainForm();
    form().show();
    form().action("actFileExit")->trigger();
    EXPECT_FALSE(form().isVisible());
}

} // namespace
} // namespace pelu::test

namespace pelu::test {
namespace {

// The configurations the window shows, as its list has them.
QStringList listedConfigurations(TmainForm &form)
{
    const QAbstractItemModel *list = form.findChild<QTableView *>("dbgrdConfSettings")->model();
    QStringList names;
    Table &settings = form.store().cdsConfigSettings();
    for (int row = 0; row < list->rowCount(); ++row)
        names << settings.valueAt(row, settings.fieldIndex(u"DeviceConfigID")).toString();
    return names;
}

// A configuration deleted by mistake and saved comes back from the backup the save kept: the window
// that held the store goes without writing it over the restored files, and a new one shows them, its
// journal empty and its backups listed anew, so that the restore can be undone from it in turn.
TEST_F(MainForm, ABackupRestoredFromTheFileMenuIsTheStoreOfANewWindow)
{
    startMainForm();
    fillStore({{"Izlaz"}, {"Ulaz"}}, {{"Ulaz", "F6-000000598E16-01", 1, "Ana"}});
    ASSERT_EQ(form().endSession(), QString()); // the first save: both configurations
    const QByteArray bothDoors = fileBytes(m_folder->file("data/Database.xml"));
    ASSERT_TRUE(MoveToConfiguration(form().store(), "Ulaz"));
    settings().remove();
    ASSERT_EQ(form().endSession(), QString()); // the mistake saved: its backup holds both doors
    m_form.reset();

    MainFormHolder holder(m_device.link());
    holder.form().show();
    const auto restoreNewest = [&](const QString &differs) {
        const QPointer<TmainForm> before = &holder.form();
        before->action("actFileRestoreBackup")->trigger();
        QWidget *window = openWindow("frmBackups");
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->findChild<QLabel *>("lblDifferences")->text(), differs);
        m_dialogs->answerConfirm(true);
        window->findChild<QPushButton *>("btnRestoreBackup")->click();
        const QList<ScriptedDialogs::Message> messages = m_dialogs->takeMessages();
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].text.startsWith("Baza je vracena na stanje od ")) << messages[0].text.toStdString();
        EXPECT_EQ(m_dialogs->takeQuestions().size(), 1);
        QTRY_VERIFY(before.isNull());
        EXPECT_TRUE(holder.form().isVisible());
        EXPECT_TRUE(holder.form().isEnabled());
        EXPECT_FALSE(QFileInfo::exists(m_folder->file("data/.unsaved-changes")));
    };
    restoreNewest("Vraca konfiguracije: Ulaz");
    EXPECT_EQ(listedConfigurations(holder.form()), (QStringList{"Izlaz", "Ulaz"}));
    EXPECT_EQ(fileBytes(m_folder->file("data/Database.xml")), bothDoors);

    // The restore kept the store it replaced as the newest backup: restoring that undoes it.
    restoreNewest("Uklanja konfiguracije: Ulaz");
    EXPECT_EQ(listedConfigurations(holder.form()), QStringList{"Izlaz"});

    // The new window works on its store as any: its close saves it.
    holder.form().close();
    EXPECT_EQ(m_dialogs->takeMessages().size(), 0);
}

// A restore that cannot replace the register after the store file leaves both as the window saved
// them: the window says so and goes on with its store, and its close saves it as any.
TEST_F(MainForm, ARestoreThatFailsHalfWayLeavesTheWindowOnItsStore)
{
    startMainForm();
    fillStore({{"Izlaz"}, {"Ulaz"}}, {{"Ulaz", "F6-000000598E16-01", 1, "Ana"}});
    ASSERT_EQ(form().endSession(), QString());
    ASSERT_TRUE(MoveToConfiguration(form().store(), "Ulaz"));
    settings().remove();
    form().store().registerRows().append({{.KeyID = "0A-000000000001-01", .Owner = "Ana"}});
    ASSERT_EQ(form().endSession(), QString());
    settings().enableControls();
    keys().enableControls();
    const QByteArray store = fileBytes(m_folder->file("data/Database.xml"));
    const QByteArray keysRegister = fileBytes(m_folder->file("data/KeysDatabase.xml"));

    form().action("actFileRestoreBackup")->trigger();
    QWidget *window = openWindow("frmBackups");
    ASSERT_NE(window, nullptr);
    m_dialogs->answerConfirm(true);
    // The save before the restore replaces both files; of the restore's renames the second fails.
    const WriteStepHook previous = setWriteStepHook(
        [renames = 0](WriteStep step) mutable { return step == WriteStep::Rename && ++renames == 4 ? ENOSPC : 0; });
    const auto hookGone = qScopeGuard([&] { setWriteStepHook(previous); });
    window->findChild<QPushButton *>("btnRestoreBackup")->click();
    const QList<ScriptedDialogs::Message> messages = m_dialogs->takeMessages();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].text.startsWith("Rezervna kopija nije vracena:\r")) << messages[0].text.toStdString();
    EXPECT_TRUE(messages[0].text.contains(qt_error_string(ENOSPC))) << messages[0].text.toStdString();
    EXPECT_EQ(m_dialogs->takeQuestions().size(), 1);
    EXPECT_EQ(fileBytes(m_folder->file("data/Database.xml")), store);
    EXPECT_EQ(fileBytes(m_folder->file("data/KeysDatabase.xml")), keysRegister);
    EXPECT_TRUE(form().isEnabled());
    EXPECT_EQ(configNames(), QStringList{"Izlaz"});
    EXPECT_EQ(form().endSession(), QString());
}

} // namespace
} // namespace pelu::test
