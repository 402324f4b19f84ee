/*
 * Tests the password prompt of the connection window against an emulated device that has a
 * password set. Each test opens the prompt through openPrompt, enters a text and then compares the
 * message shown, the frames the device took and the state of both windows. Reading the frames also
 * empties the record, so tests drop those of the opening steps before they act. A refused or
 * failed entry leaves the prompt open and empty for another try, while an accepted one closes it
 * and rebuilds the summary.
 */
#include "connectfixture.h"

#include <QLineEdit>
#include <QTest>

using namespace pelu;
using namespace pelu::test;
using Kind = Dialogs::Kind;

namespace {

const QString kAccepted =
    QStringLiteral("Autorizacija je uspesno izvrsena!\r\rPonovite postupak i nastavite sa administracijom uredjaja!");

class GetPassword : public ConnectTest
{
protected:
    // The connection window of a device that wants its password, with the prompt opened by "Lozinka
    // za pristup".
    QWidget *openPrompt()
    {
        // The password is set before the connection opens, so the device already wants it when the
        // summary is read and the login button is pressed.
        deviceState().setPassword("tajna");
        TfrmConnect *window = openConnection();
        click(window, "bbtnLogin");
        m_dialogs->takeBeeps();
        return openWindow("frmGetPasword");
    }
    QLineEdit *entry(QWidget *prompt) { return qobject_cast<QLineEdit *>(control(prompt, "medtPassword")); }
};

} // namespace

TEST_F(GetPassword, IsAMaskedPromptWithoutCloseBox)
{
    QWidget *prompt = openPrompt();
    ASSERT_TRUE(prompt);
    EXPECT_EQ(prompt->windowTitle(), "Unesite lozinku za pristup uredjaju:");
    EXPECT_EQ(entry(prompt)->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(prompt->windowFlags() & Qt::WindowCloseButtonHint);
    // The connection window is disabled while the prompt is up, and closing the prompt has to
    // enable it again.
    EXPECT_FALSE(connection()->isEnabled());
}

TEST_F(GetPassword, AWrongThenARightPassword)
{
    QWidget *prompt = openPrompt();
    ASSERT_TRUE(prompt);
    frames();
    entry(prompt)->setText("pogresna");
    click(prompt, "bbtnPasswordOK");
    m_dialogs->expectMessages({{Kind::Warning, "Netacna lozinka!"}});
    // Just the login request went out: a wrong password does not start a new summary.
    ASSERT_EQ(frames().size(), 1);
    EXPECT_TRUE(entry(prompt)->text().isEmpty());
    EXPECT_TRUE(prompt->isVisible());
    EXPECT_EQ(treeColour(), kLightRed);
    EXPECT_TRUE(pipesClosed());

    // The same prompt is used again, and Return stands in for the OK button this time.
    QTest::keyClicks(entry(prompt), "tajna");
    QTest::keyClick(entry(prompt), Qt::Key_Return);
    m_dialogs->expectMessages({{Kind::Information, kAccepted}});
    const QList<QByteArray> sent = frames();
    // One login request and the five summary requests make six.
    ASSERT_EQ(sent.size(), 6);
    EXPECT_TRUE(isTextFrame(sent[0], 2, "tajna"));
    EXPECT_EQ(sent.mid(1), kSummaryFrames) << "the summary is rebuilt";
    EXPECT_EQ(treeColour(), kLightGreen);
    EXPECT_EQ(connectionTree().size(), 7);
    EXPECT_FALSE(prompt->isVisible());
    EXPECT_TRUE(connection()->isEnabled());

    // Access is open now: the operation goes on when repeated.
    click(connection(), "bbtnChangePassword");
    EXPECT_TRUE(openWindow("frmChangePassword"));
}

TEST_F(GetPassword, AnEntryTheFrameCannotCarryIsRefusedBeforeAnythingIsSent)
{
    QWidget *prompt = openPrompt();
    ASSERT_TRUE(prompt);
    frames();
    // One character more than the 31 that fit in a 34-byte frame after its three leading bytes.
    entry(prompt)->setText(QString(32, u'x'));
    click(prompt, "bbtnPasswordOK");
    m_dialogs->expectMessages({{Kind::Plain, "Lozinka moze imati najvise 31 znak!"}});
    EXPECT_TRUE(frames().isEmpty());
    EXPECT_TRUE(prompt->isVisible());
    EXPECT_TRUE(entry(prompt)->text().isEmpty());

    // Six characters pass the length limit, so it is the Cyrillic letter that gets this entry
    // refused.
    entry(prompt)->setText(QString::fromUtf8("tajnaж"));
    click(prompt, "bbtnPasswordOK");
    m_dialogs->expectMessages({{Kind::Plain, "Lozinka sadrzi znak koji uredjaj ne podrzava!"}});
    EXPECT_TRUE(frames().isEmpty());

    // The device's password changes while the prompt stays open, so that the longest entry
    // allowed, 31 characters, can also be the right one.
    deviceState().setPassword(QByteArray(31, 'x'));
    entry(prompt)->setText(QString(31, u'x'));
    click(prompt, "bbtnPasswordOK");
    m_dialogs->expectMessages({{Kind::Information, kAccepted}});
    // value(0) yields an empty array when nothing was sent, which fails the check instead of
    // reading past the list.
    EXPECT_TRUE(isTextFrame(frames().value(0), 2, QByteArray(31, 'x')));
}

TEST_F(GetPassword, AbortAndEscapeClose)
{
    ASSERT_TRUE(openPrompt());
    frames();
    // Each pass closes the prompt that was opened before it and ends by pressing the login button,
    // which opens the prompt for the next pass.
    for (const bool escape : {false, true}) {
        QWidget *prompt = openWindow("frmGetPasword");
        ASSERT_TRUE(prompt);
        if (escape)
            QTest::keyClick(entry(prompt), Qt::Key_Escape);
        else
            click(prompt, "btnAbort");
        EXPECT_FALSE(prompt->isVisible());
        EXPECT_TRUE(connection()->isEnabled());
        EXPECT_TRUE(frames().isEmpty());
        click(connection(), "bbtnLogin");
        // Pressing the login button asks the device for its access state only; the summary is not
        // read again.
        EXPECT_EQ(frames(), QList<QByteArray>{kAccessFrame});
        m_dialogs->takeBeeps();
    }
}

TEST_F(GetPassword, DeviceGoneOrFailingAtTheLogin)
{
    using emulator::AnswerFault;
    QWidget *prompt = openPrompt();
    ASSERT_TRUE(prompt);
    struct Case
    {
        const char *name;
        std::function<void()> fault;
        QList<ScriptedDialogs::Message> messages;
    };
    // The faults are stored as functions and run inside the loop, since one set up here would hit
    // the wrong case.
    const Case cases[] = {
        {"unplugged", [&] { driver().unplug(); }, {{Kind::Error, "Uredjaj nije prikljucen na racunar!"}}},
        {"unplugged at the frame", [&] { driver().unplugAfterFrames(0); }, {{Kind::Plain, "SndRcv: SendDelay Error!"}}},
        {"wrong echo", [&] { driver().faultAnswer(AnswerFault::wrongEcho(1)); }, {{Kind::Error, "Error: Wrong ID 1"}}},
        {"stalled",
         [&] { driver().faultAnswer(AnswerFault::stalled()); },
         {{Kind::Plain, "SndRcv: ReceiveDelay Error!"}, {Kind::Plain, "Error Code :121"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // An earlier case may have left the device unplugged, so it is plugged in before the next
        // fault is applied.
        driver().plugIn();
        c.fault();
        // The password is the right one, so only the fault can keep access closed. It is typed
        // anew because each failure empties the field.
        entry(prompt)->setText("tajna");
        click(prompt, "bbtnPasswordOK");
        m_dialogs->expectMessages(c.messages);
        EXPECT_TRUE(entry(prompt)->text().isEmpty());
        EXPECT_TRUE(prompt->isVisible());
        EXPECT_EQ(treeColour(), kLightRed);
        EXPECT_TRUE(pipesClosed());
    }
    prompt->close();
    EXPECT_TRUE(connection()->isEnabled());
}
