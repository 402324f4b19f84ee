/*
 * Drives the connection window against an emulated PELU-20USB and checks both what the user sees
 * and which frames the device receives. A test sets the device state, opens the window through
 * openConnection(), clicks buttons by object name, then compares the tree, its colour, the
 * dialogs, the beeps and the frames. State or faults set before openConnection() act on the
 * opening itself; those set after it act on the next click. frames() and takeBeeps() hand over
 * what has gathered since their last call, so a test that wants only the result of one click has
 * to empty them first.
 */
#include "connectfixture.h"
#include "snapshotfile.h"
#include "writehistory.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPointer>

using namespace pelu;
using namespace pelu::test;
using Kind = Dialogs::Kind;

namespace {

// The tree's texts are compared whole, so the run of spaces after the label is part of the
// expected value.
const QString kModelLine = QStringLiteral("Model:                           PELU-20USB");
const QString kCapacityLine = QStringLiteral("Max. kljuceva:               512");
const QString kVersionLine = QStringLiteral("Verzija:                          1.5");
// Compared whole as well, with the carriage return and the three spaces that follow it.
const QString kOtherModelMessage = QStringLiteral(
    "Ovaj program iskljucivo radi administraciju uredjaja PELU-20USB\r   i ne moze se primenjivati na drugim "
    "uredjajima !!!");
const QString kMasterWanted =
    QStringLiteral("Ucitavanje obustavljeno!\rPrislonite na citac MASTER kljuc zbog autorizacije pristupa!");
// disabledControls() reports names in this order and the tests compare lists, so reordering the
// entries matters only if the two stay in step. These are the controls that a foreign model
// switches off.
const QStringList kDeviceControls{
    "bbtnChangeIdentification", "bbtnChangePassword", "bbtnChangeMaster", "bbtnWriteToDevice",
    "bbtnCompareWithDevice",    "bbtnReadDevice",     "cboxSettings",     "cboxKeys"};

// Checks the device controls plus Identify and Login, in a fixed order. A result equal to
// kDeviceControls therefore also proves that those last two are still enabled. Each name must
// exist in the window, as the found widget is used without a null check.
QStringList disabledControls(QWidget *window)
{
    QStringList names;
    for (const QString &name : kDeviceControls + QStringList{"bbtnIdentifyDevice", "bbtnLogin"}) {
        if (!window->findChild<QWidget *>(name)->isEnabled())
            names << name;
    }
    return names;
}

class Connect : public ConnectTest
{
};

} // namespace

TEST_F(Connect, OpensWithTheSummaryOfTheDevice)
{
    TfrmConnect *window = openConnection();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), "Povezivanje sa uredjajem:");
    // Seven nodes make a complete summary: the root, the device heading, its three lines, the
    // identification heading and the text in brackets. Other tests check only this count.
    EXPECT_EQ(connectionTree(), (QStringList{"PELU", "Uredjaj:", kModelLine, kCapacityLine, kVersionLine,
                                             "Identifikacija:", "[Glavni ulaz]"}));
    EXPECT_EQ(treeColour(), kLightGreen);
    // The show step reads the model, then the summary reads everything again.
    EXPECT_EQ(frames(), QList<QByteArray>{kModelFrame} + kSummaryFrames);
    EXPECT_TRUE(pipesClosed());
    // The main window is disabled while the connection window is open, and closing it below must
    // enable it again.
    EXPECT_FALSE(form().isEnabled());
    EXPECT_TRUE(disabledControls(window).isEmpty());
    EXPECT_FALSE(qobject_cast<QCheckBox *>(control(window, "cboxSettings"))->isChecked());
    EXPECT_FALSE(qobject_cast<QCheckBox *>(control(window, "cboxKeys"))->isChecked());
    m_dialogs->expectNoMessages();

    // The QPointer is taken before the close because it becomes null when the window is destroyed,
    // while the plain pointer would dangle.
    QPointer<QWidget> closed = window;
    window->close();
    QApplication::processEvents(); // the window is destroyed later
    EXPECT_TRUE(form().isEnabled());
    EXPECT_TRUE(closed.isNull());
    EXPECT_TRUE(pipesClosed());
}

// A password does not shorten the summary: all seven nodes appear and no message is shown. Only
// the colour tells that access is not open.
TEST_F(Connect, ALockedDeviceShowsItsSummaryInLightRed)
{
    deviceState().setPassword("tajna");
    openConnection();
    EXPECT_EQ(connectionTree().size(), 7);
    EXPECT_EQ(treeColour(), kLightRed);
    m_dialogs->expectNoMessages();
}

TEST_F(Connect, EmptyIdentificationShowsBracketsThenTheWarning)
{
    // Must be set before openConnection(), which otherwise gives the device an identification
    // before the window reads it.
    m_keepIdentification = true;
    openConnection();
    // mid(5) skips the root, the device heading and the model, capacity and version lines, leaving
    // the identification heading and its text.
    EXPECT_EQ(connectionTree().mid(5), (QStringList{"Identifikacija:", "[]"}));
    const auto messages = m_dialogs->takeMessages();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].kind, Kind::Warning);
    EXPECT_TRUE(messages[0].text.startsWith("Ne postoji IDENTIFIKACIJA uredjaja!!!\r\r"));
    EXPECT_EQ(treeColour(), kLightGreen) << "the summary goes on after the warning";
}

TEST_F(Connect, AnotherModelDisablesTheDeviceControlsSilently)
{
    deviceState().model = "PELU-10USB";
    TfrmConnect *window = openConnection();
    EXPECT_TRUE(connectionTree().isEmpty());
    EXPECT_EQ(disabledControls(window), kDeviceControls);
    // The opening stops after the model answer, so none of the summary frames follow.
    EXPECT_EQ(frames(), QList<QByteArray>{kModelFrame});
    m_dialogs->expectNoMessages();

    // The same mismatch that was silent at opening is reported when the user asks for it, and the
    // tree then shows the model that was found.
    click(window, "bbtnIdentifyDevice");
    m_dialogs->expectMessages({{Kind::Plain, kOtherModelMessage}});
    EXPECT_EQ(connectionTree(), (QStringList{"PELU", "Uredjaj:", "Model:                           PELU-10USB"}));
    EXPECT_EQ(treeColour(), kLightRed);
    EXPECT_EQ(m_dialogs->takeBeeps(), 1);
    EXPECT_TRUE(pipesClosed());

    // Nothing enables the device controls again while the window lives.
    deviceState().model = "PELU-20USB";
    click(window, "bbtnIdentifyDevice");
    // With the right model back the summary is complete again, yet the list of disabled controls
    // is the same as before.
    EXPECT_EQ(connectionTree().size(), 7);
    EXPECT_EQ(disabledControls(window), kDeviceControls);
    m_dialogs->takeBeeps();
}

// The counterpart of the test above: here the window opened on the right model, so a mismatch
// found later by Identify shortens the tree to three nodes but disables nothing.
TEST_F(Connect, AnotherModelFoundByIdentifyKeepsTheControls)
{
    TfrmConnect *window = openConnection();
    deviceState().model = "PELU-10USB";
    // Drops the frames of the opening, so that the later comparison sees only those the click
    // sends.
    frames();
    click(window, "bbtnIdentifyDevice");
    m_dialogs->expectMessages({{Kind::Plain, kOtherModelMessage}});
    EXPECT_EQ(connectionTree().size(), 3);
    EXPECT_EQ(frames(), QList<QByteArray>{kModelFrame});
    EXPECT_TRUE(disabledControls(window).isEmpty());
    EXPECT_EQ(m_dialogs->takeBeeps(), 1);
}

TEST_F(Connect, IdentifyWithoutDeviceClearsTheTree)
{
    TfrmConnect *window = openConnection();
    // Unplugged only after the window has filled its tree, so the empty tree below shows that the
    // click removed the old summary.
    driver().unplug();
    click(window, "bbtnIdentifyDevice");
    m_dialogs->expectMessages({{Kind::Error, "Uredjaj nije prikljucen na racunar!"}});
    EXPECT_TRUE(connectionTree().isEmpty());
    EXPECT_EQ(treeColour(), kLightRed);
    EXPECT_EQ(m_dialogs->takeBeeps(), 1);
}

// The device vanishes, answers short, with a wrong echo or not at all during the summary: the tree
// stays as far as it was built, the pipes end closed and the window stays usable.
TEST_F(Connect, FaultsDuringTheSummary)
{
    using emulator::AnswerFault;
    struct Case
    {
        const char *name;
        std::function<void(emulator::EmulatedDriver &)> fault;
        QList<ScriptedDialogs::Message> messages;
        // How far the tree gets before the fault: the model answer brings it to 3 nodes, capacity
        // to 4, version to 5, and identification adds a heading and a text for 7.
        int treeNodes;
    };
    // The number given to faultAnswer() is how many answers pass before the bad one. The summary
    // asks for model, capacity, version, identification and access in that order, so 1 spoils the
    // capacity and leaves 3 nodes, while 4 spoils the access answer after all 7 are built.
    const Case cases[] = {
        {"unplugged after the model",
         [](auto &d) { d.unplugAfterFrames(1); },
         {{Kind::Plain, "SndRcv: SendDelay Error!"}},
         3},
        {"capacity short",
         [](auto &d) { d.faultAnswer(AnswerFault::shorter(1), 1); },
         {{Kind::Plain, "SndRcv: Incorrect Receive Length Error!"}},
         3},
        {"version echo wrong",
         [](auto &d) { d.faultAnswer(AnswerFault::wrongEcho(255), 2); },
         {{Kind::Error, "Error: Wrong ID 255"}},
         4},
        {"identification stalled",
         [](auto &d) { d.faultAnswer(AnswerFault::stalled(), 3); },
         {{Kind::Plain, "SndRcv: ReceiveDelay Error!"}, {Kind::Plain, "Error Code :121"}},
         5},
        {"access answer long",
         [](auto &d) { d.faultAnswer(AnswerFault::longer(1), 4); },
         {{Kind::Plain, "SndRcv: Incorrect Receive Length Error!"}},
         7},
    };
    TfrmConnect *window = openConnection();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The first case leaves the device unplugged, so every round plugs it in before setting
        // its own fault.
        driver().plugIn();
        // Set after the window is open, because the opening sends frames too and would use up the
        // count.
        c.fault(driver());
        click(window, "bbtnIdentifyDevice");
        m_dialogs->expectMessages(c.messages);
        // The window starts with seven nodes, so a smaller count also shows that Identify builds
        // the tree anew instead of adding to it.
        EXPECT_EQ(connectionTree().size(), c.treeNodes);
        EXPECT_EQ(treeColour(), kLightRed);
        EXPECT_TRUE(pipesClosed());
        EXPECT_TRUE(window->isEnabled());
        EXPECT_EQ(m_dialogs->takeBeeps(), 1);
    }
}

TEST_F(Connect, ShowStepWithPipesThatDoNotOpen)
{
    driver().unplugAfterFrames(0); // counted, then gone before the first frame
    TfrmConnect *window = openConnection();
    ASSERT_TRUE(window);
    m_dialogs->expectMessages({{Kind::Plain, "SndRcv: SendDelay Error!"}});
    EXPECT_TRUE(connectionTree().isEmpty());
    // A model that could not be read is not treated as another model: the controls stay enabled,
    // so the user can try again.
    EXPECT_TRUE(disabledControls(window).isEmpty());
    EXPECT_TRUE(pipesClosed());
}

// What each operation button does by the device's access state.
TEST_F(Connect, OperationButtonsAskForAccessFirst)
{
    // bbtnReadDevice has to stay last: its window replaces the connection window, and every round
    // clicks through the same window pointer.
    const QStringList buttons{"bbtnLogin",         "bbtnChangeIdentification", "bbtnChangePassword", "bbtnChangeMaster",
                              "bbtnWriteToDevice", "bbtnCompareWithDevice",    "bbtnReadDevice"};
    // Maps a button to the window it opens once access is granted. Write and compare share one
    // window. bbtnLogin and bbtnReadDevice are left out because they have branches of their own
    // below.
    const QMap<QString, QString> opens{{"bbtnChangeIdentification", "frmNewIdentification"},
                                       {"bbtnChangePassword", "frmChangePassword"},
                                       {"bbtnChangeMaster", "frmChangeMaster"},
                                       {"bbtnWriteToDevice", "frmWriteDevice"},
                                       {"bbtnCompareWithDevice", "frmWriteDevice"}};
    TfrmConnect *window = openConnection();
    // With neither box ticked bbtnWriteToDevice sends nothing at all, so one is ticked before the
    // loop to let it reach the access question.
    qobject_cast<QCheckBox *>(control(window, "cboxKeys"))->setChecked(true);
    const KeyBytes master{0x01, 0x16, 0x8E, 0x59, 0x00, 0x00, 0x00, 0xF6};
    for (const QString &button : buttons) {
        SCOPED_TRACE(button.toStdString());

        // 0: the password prompt opens, the tree turns light red and empties, a beep.
        deviceState().setPassword("tajna");
        m_device.device().powerDown();
        frames();
        click(window, button);
        // The access question is the only frame: while a password is wanted, the operation itself
        // does not start.
        EXPECT_EQ(frames(), QList<QByteArray>{kAccessFrame});
        QWidget *prompt = openWindow("frmGetPasword");
        ASSERT_TRUE(prompt);
        EXPECT_TRUE(connectionTree().isEmpty());
        EXPECT_EQ(treeColour(), kLightRed);
        EXPECT_EQ(m_dialogs->takeBeeps(), 1);
        EXPECT_FALSE(window->isEnabled());
        // Closed without a password being entered. The connection window must be enabled again,
        // since the next step clicks in it.
        prompt->close();
        EXPECT_TRUE(window->isEnabled());

        // 1: the request for the master key, then the refusal.
        deviceState().setPassword("");
        deviceState().masters[0] = master;
        click(window, button);
        m_dialogs->expectMessages({{Kind::Warning, kMasterWanted}});
        EXPECT_TRUE(connectionTree().isEmpty());
        EXPECT_EQ(m_dialogs->takeBeeps(), 1);
        EXPECT_EQ(openWindow("frmGetPasword"), nullptr);

        // 2 and above: the operation goes on.
        m_device.device().putKeyAtReader(master);
        frames();
        click(window, button);
        if (opens.contains(button)) {
            QWidget *opened = openWindow(opens[button]);
            ASSERT_TRUE(opened);
            EXPECT_FALSE(window->isEnabled());
            EXPECT_EQ(frames(), QList<QByteArray>{kAccessFrame});
            opened->close();
            EXPECT_TRUE(window->isEnabled());
        } else if (button == "bbtnLogin") {
            // The access frame appears twice, first as the question before the login and again as
            // the last frame of the summary, which makes six frames in all.
            EXPECT_EQ(frames(), QList<QByteArray>{kAccessFrame} + kSummaryFrames);
            EXPECT_EQ(treeColour(), kLightGreen);
            EXPECT_EQ(connectionTree().size(), 7);
            EXPECT_EQ(m_dialogs->takeBeeps(), 1);
        } else {
            // The read window takes the connection window's place (the last button of the list).
            EXPECT_EQ(frames(), QList<QByteArray>{kAccessFrame});
            QWidget *read = openWindow("frmConfigFromDevice");
            ASSERT_TRUE(read);
            EXPECT_FALSE(openWindow("frmConnect"));
            read->close();
        }
        // Takes away the key and the stored master, so that the next button starts again with a
        // password as the only lock.
        m_device.device().takeKeyFromReader();
        deviceState().masters[0] = emulator::kNoKey;
        EXPECT_TRUE(pipesClosed());
        m_dialogs->expectNoMessages();
    }
}

// The access question fails: the transport's message, the refusal, and no window opens.
TEST_F(Connect, FaultsAtTheAccessQuestion)
{
    using emulator::AnswerFault;
    struct Case
    {
        const char *name;
        std::function<void()> fault;
        QList<ScriptedDialogs::Message> messages;
    };
    // The two unplugged cases fail at different points: unplug() is noticed before anything is
    // sent, while unplugAfterFrames(0) lets the device be found and then fails the send, hence the
    // different messages. The answer faults need no count, as the access question is the first
    // frame of the click.
    const Case cases[] = {
        {"unplugged", [&] { driver().unplug(); }, {{Kind::Error, "Uredjaj nije prikljucen na racunar!"}}},
        {"unplugged at the frame", [&] { driver().unplugAfterFrames(0); }, {{Kind::Plain, "SndRcv: SendDelay Error!"}}},
        {"stalled",
         [&] { driver().faultAnswer(AnswerFault::stalled()); },
         {{Kind::Plain, "SndRcv: ReceiveDelay Error!"}, {Kind::Plain, "Error Code :121"}}},
        {"wrong echo", [&] { driver().faultAnswer(AnswerFault::wrongEcho(4)); }, {{Kind::Error, "Error: Wrong ID 4"}}},
    };
    TfrmConnect *window = openConnection();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        driver().plugIn();
        c.fault();
        click(window, "bbtnChangeMaster");
        m_dialogs->expectMessages(c.messages);
        EXPECT_EQ(m_dialogs->takeBeeps(), 1);
        EXPECT_TRUE(connectionTree().isEmpty());
        EXPECT_EQ(treeColour(), kLightRed);
        EXPECT_EQ(openWindow("frmChangeMaster"), nullptr);
        EXPECT_TRUE(window->isEnabled());
        EXPECT_TRUE(pipesClosed());
    }
}

TEST_F(Connect, WriteWithNothingChosenDoesNothing)
{
    TfrmConnect *window = openConnection();
    frames();
    click(window, "bbtnWriteToDevice");
    // Not even the access question is sent. That is also why the summary survives below, while a
    // refused operation empties the tree.
    EXPECT_TRUE(frames().isEmpty());
    EXPECT_EQ(m_dialogs->takeBeeps(), 0);
    EXPECT_EQ(connectionTree().size(), 7);
}

TEST_F(Connect, TheWriteWindowGetsTheChoiceOfTheConnectionWindow)
{
    bool settings = false, keys = false;
    QPointer<QWidget> writeWindow;
    // Replaces the real write window with a plain widget. The factory runs during the click and
    // has to read the choice before clearWriteChoice() resets it.
    form().windowOpener().setFactory(WindowId::DeviceWrite, [&](ConnectionWindow &connection) {
        settings = connection.settingsChosen();
        keys = connection.keysChosen();
        connection.clearWriteChoice();
        writeWindow = new QWidget;
        writeWindow->setObjectName("frmWriteDevice");
        return writeWindow.data();
    });
    TfrmConnect *window = openConnection();
    auto *settingsBox = qobject_cast<QCheckBox *>(control(window, "cboxSettings"));
    settingsBox->setChecked(true);
    click(window, "bbtnWriteToDevice");
    ASSERT_TRUE(writeWindow);
    EXPECT_TRUE(settings);
    EXPECT_FALSE(keys);
    // Unticked by the clearWriteChoice() call in the factory, so a later write needs a new choice.
    EXPECT_FALSE(settingsBox->isChecked());
    EXPECT_FALSE(window->isEnabled());
    writeWindow->close();
    EXPECT_TRUE(window->isEnabled());
}

TEST_F(Connect, TheReadWindowTakesTheConnectionWindowsPlace)
{
    QPointer<QWidget> readWindow;
    form().windowOpener().setFactory(WindowId::DeviceRead, [&] {
        readWindow = new QWidget;
        readWindow->setObjectName("frmConfigFromDevice");
        return readWindow.data();
    });
    TfrmConnect *window = openConnection();
    // Watches the object itself: openWindow() stops finding the connection window right after the
    // click, but the object is destroyed only once events are processed.
    QPointer<QWidget> connectionWindow = window;
    click(window, "bbtnReadDevice");
    ASSERT_TRUE(readWindow);
    EXPECT_TRUE(readWindow->isVisible());
    EXPECT_EQ(openWindow("frmConnect"), nullptr);
    QApplication::processEvents();
    EXPECT_TRUE(connectionWindow.isNull());
    EXPECT_FALSE(form().isEnabled()) << "the main window stays disabled while the read window is open";
    readWindow->close();
    EXPECT_TRUE(form().isEnabled());
    EXPECT_TRUE(pipesClosed());
}

// The identification, the password and the masters written from the connection's windows each leave a
// history line that names the device and what was written, never the password or a master key.
TEST_F(Connect, ChangesWrittenFromItsWindowsAreInTheHistory)
{
    TfrmConnect *window = openConnection();
    click(window, "bbtnChangeIdentification");
    QWidget *identification = openWindow("frmNewIdentification");
    ASSERT_TRUE(identification);
    // Written first on purpose for the checks below: the later history entries must carry this new
    // identification.
    qobject_cast<QLineEdit *>(control(identification, "edtNewIdentification"))->setText("Sporedni ulaz");
    click(identification, "bbtnWriteIdentification");

    click(window, "bbtnChangePassword");
    QWidget *password = openWindow("frmChangePassword");
    ASSERT_TRUE(password);
    qobject_cast<QLineEdit *>(control(password, "ledtPassword1"))->setText("tajna123");
    qobject_cast<QLineEdit *>(control(password, "ledtPassword2"))->setText("tajna123");
    // The answer is prepared before the click because the question is asked while the click is
    // being handled. takeQuestions() then removes it from the record.
    m_dialogs->answerConfirm(true);
    click(password, "btnSavePassword");
    m_dialogs->takeQuestions();

    click(window, "bbtnChangeMaster");
    QWidget *masters = openWindow("frmChangeMaster");
    ASSERT_TRUE(masters);
    qobject_cast<QLineEdit *>(control(masters, "ledtCRC1"))->setText("F6");
    qobject_cast<QLineEdit *>(control(masters, "ledtSerial1"))->setText("000000598E16");
    qobject_cast<QLineEdit *>(control(masters, "ledtFW1"))->setText("01");
    m_dialogs->answerConfirm(true);
    click(masters, "btnSaveMasters");
    m_dialogs->takeQuestions();
    masters->close();
    m_dialogs->takeBeeps();
    m_dialogs->expectNoMessages();

    const QString path = WriteHistoryPath(DevicesFolder(form().store().exchangeFolder()));
    const WriteHistory history = ReadWriteHistory(path);
    // Stops the test on a wrong count, since the lines below index three entries.
    ASSERT_EQ(history.entries.size(), 3u);
    const QStringList written{history.entries[0].written, history.entries[1].written, history.entries[2].written};
    EXPECT_EQ(written, (QStringList{"identifikacija [Sporedni ulaz]", "lozinka", "MASTER kljucevi"}));
    for (const WriteHistoryEntry &entry : history.entries) {
        EXPECT_EQ(entry.model, "PELU-20USB");
        EXPECT_EQ(entry.version, "1.5");
        EXPECT_EQ(entry.result.text(), "upisano");
    }
    // The entry of the third write names the device as the first write left it, not by the
    // identification it had when the window opened.
    EXPECT_EQ(history.entries[2].identification, "Sporedni ulaz");
    // Reads the raw file instead of the parsed entries, so a secret would be found even in a place
    // that ReadWriteHistory() does not return.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_FALSE(bytes.contains("tajna123"));
    // Looks for only the end of the serial, so a key stored with other separators or without its
    // leading zeros would still be caught.
    EXPECT_FALSE(bytes.contains("598E16"));
}
