/*
 * Drives the window that sets the device's password and checks what it refuses, asks and sends. A
 * save runs in stages: the two entries are checked, two empty ones bring a question of their own,
 * the model is read, the last warning is asked and then the password is written. Stopping at the
 * entries or at the question about empty ones keeps the window open and sends nothing. From the
 * model read on, the window closes however the save ends.
 */
#include "connectfixture.h"

#include <QLineEdit>
#include <QTest>

using namespace pelu;
using namespace pelu::test;
using Kind = Dialogs::Kind;

namespace {

const QString kLastWarning =
    QStringLiteral("Poslednje upozorenje pre pocetka upisa!\r\rDa li ste sigurni da zelite nastaviti sa upisom?");
const QString kEmptyQuestion = QStringLiteral(
    "Polja za lozinku su ostavljena prazna!\r\rStara lozinka bice izbrisana, a opcija pristupa\ruredjaju lozinkom "
    "bice onemogucena!\r\rDa li ste sigurni da zelite nastaviti sa upisom?");
const QString kLengthMessage = QStringLiteral("Lozinka mora biti minimalno 3, maksimalno 31 znak duga!");

class ChangePassword : public ConnectTest
{
protected:
    // Can be called several times in a test: a connection window that is still open is used again.
    // The frames of opening are dropped, so the next frames() call shows those of the save. The
    // result can be null, hence the asserts in the tests.
    QWidget *openPasswordWindow()
    {
        if (!connection())
            openConnection();
        click(connection(), "bbtnChangePassword");
        frames();
        return openWindow("frmChangePassword");
    }
    void type(QWidget *window, const QString &first, const QString &second)
    {
        for (const auto &[name, text] : {std::pair{"ledtPassword1", first}, std::pair{"ledtPassword2", second}}) {
            qobject_cast<QLineEdit *>(control(window, name))->setText(text);
        }
    }
};

} // namespace

TEST_F(ChangePassword, EntriesAreMaskedAndHoldAtMost31)
{
    QWidget *window = openPasswordWindow();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), "Promena Lozinke:");
    for (const char *name : {"ledtPassword1", "ledtPassword2"}) {
        auto *field = qobject_cast<QLineEdit *>(control(window, name));
        EXPECT_EQ(field->echoMode(), QLineEdit::Password);
        // The field itself drops the thirty-second key, so an entry that is too long cannot be
        // typed here and the length message is tested with short ones.
        QTest::keyClicks(field, QString(32, u'x'));
        EXPECT_EQ(field->text().size(), 31);
    }
}

// Refusals keep the window open and send nothing.
TEST_F(ChangePassword, EntriesThatAreRefused)
{
    QWidget *window = openPasswordWindow();
    ASSERT_TRUE(window);
    struct Case
    {
        QString first, second;
        QString message;
    };
    // The last entry has 8 characters, so it passes the length test and is refused for its final
    // letter alone.
    const Case cases[] = {
        {"tajna", "tajnA", "Lozinka mora biti istovetno upisana u oba polja!"},
        {"ab", "ab", kLengthMessage},
        {"a", "a", kLengthMessage},
        {QString::fromUtf8("lozinkaж"), QString::fromUtf8("lozinkaж"), "Lozinka sadrzi znak koji uredjaj ne podrzava!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.first.toStdString());
        // The same window serves all rows, which works only because a refusal leaves it open and
        // enabled.
        type(window, c.first, c.second);
        click(window, "btnSavePassword");
        m_dialogs->expectMessages({{Kind::Plain, c.message}});
        EXPECT_TRUE(window->isVisible());
    }
    // Two empty entries: the question, and No keeps the window open.
    type(window, "", "");
    m_dialogs->answerConfirm(false);
    click(window, "btnSavePassword");
    // One question, not two: a No here ends the save before the last warning.
    EXPECT_EQ(m_dialogs->takeQuestions(), QStringList{kEmptyQuestion});
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(control(window, "btnSavePassword")->isVisibleTo(window));
    EXPECT_TRUE(frames().isEmpty());
}

TEST_F(ChangePassword, A31CharacterPasswordIsWrittenAfterTheLastWarning)
{
    deviceState().setPassword("stara");
    // The device has a password, yet the window opens without a prompt, because a key that matches
    // one of its masters lies at the reader.
    m_device.device().putKeyAtReader({0x01, 0x16, 0x8E, 0x59, 0x00, 0x00, 0x00, 0xF6});
    deviceState().masters[0] = {0x01, 0x16, 0x8E, 0x59, 0x00, 0x00, 0x00, 0xF6};
    QWidget *window = openPasswordWindow();
    ASSERT_TRUE(window);
    // 31 characters is the longest password accepted, so this is the upper edge.
    const QString password(31, u'n');
    type(window, password, password);
    m_dialogs->answerConfirm(true);
    click(window, "btnSavePassword");
    EXPECT_EQ(m_dialogs->takeQuestions(), QStringList{kLastWarning});
    const QList<QByteArray> sent = frames();
    // Stops the test here if the count is wrong, since the lines below index into the list. There
    // are two frames and no access frame: access was asked when the window opened and is not asked
    // again at the save.
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0], kModelFrame);
    EXPECT_TRUE(isTextFrame(sent[1], 12, password.toLatin1()));
    EXPECT_TRUE(deviceState().passwordMatches(password.toLatin1()));
    EXPECT_EQ(m_dialogs->takeBeeps(), 1);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(connection()->isEnabled());
    EXPECT_TRUE(pipesClosed());
}

TEST_F(ChangePassword, EmptyEntriesSwitchThePasswordOff)
{
    deviceState().setPassword("stara");
    TfrmConnect *connectionWindow = openConnection();
    // Logged in through the prompt first.
    click(connectionWindow, "bbtnLogin");
    QWidget *prompt = openWindow("frmGetPasword");
    ASSERT_TRUE(prompt);
    qobject_cast<QLineEdit *>(control(prompt, "medtPassword"))->setText("stara");
    click(prompt, "bbtnPasswordOK");
    // Clears what the login left behind, so that the single beep at the end belongs to the save.
    m_dialogs->takeMessages();
    m_dialogs->takeBeeps();

    QWidget *window = openPasswordWindow();
    ASSERT_TRUE(window);
    // Two answers for two questions, used in the order they are asked: first the one about empty
    // entries, then the last warning.
    m_dialogs->answerConfirm(true);
    m_dialogs->answerConfirm(true);
    click(window, "btnSavePassword");
    EXPECT_EQ(m_dialogs->takeQuestions(), (QStringList{kEmptyQuestion, kLastWarning}));
    const QList<QByteArray> sent = frames();
    ASSERT_EQ(sent.size(), 2);
    // There is no separate frame for switching the password off; the usual one goes out with an
    // empty text.
    EXPECT_TRUE(isTextFrame(sent[1], 12, ""));
    EXPECT_FALSE(deviceState().hasPassword());
    EXPECT_EQ(m_dialogs->takeBeeps(), 1);
}

TEST_F(ChangePassword, NoToTheLastWarningWritesNothing)
{
    QWidget *window = openPasswordWindow();
    ASSERT_TRUE(window);
    type(window, "nova", "nova");
    m_dialogs->answerConfirm(false);
    click(window, "btnSavePassword");
    EXPECT_EQ(m_dialogs->takeQuestions(), QStringList{kLastWarning});
    // The model is read before the last warning, so a No still leaves this one frame behind, but
    // no write.
    EXPECT_EQ(frames(), QList<QByteArray>{kModelFrame});
    EXPECT_FALSE(deviceState().hasPassword());
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(connection()->isEnabled());
    EXPECT_TRUE(pipesClosed());
}

// A failure before the last warning asks nothing; one at the write shows its messages. Either way the
// window closes and leaves the connection window usable and the pipes closed.
TEST_F(ChangePassword, FaultsOnTheWay)
{
    using emulator::AnswerFault;
    struct Case
    {
        const char *name;
        std::function<void()> fault;
        QList<ScriptedDialogs::Message> messages;
        // Tells whether the save reaches the last warning before it fails. Only then is an answer
        // queued and a question expected.
        bool asked;
    };
    // The save sends the model as frame 0 and the password as frame 1. The first two rows fail at
    // or before the model, so nothing is asked. The last two let the model through, with
    // unplugAfterFrames(1) or a fault on answer 1, and fail after the question.
    const Case cases[] = {
        {"pipes do not open", [&] { driver().unplug(); }, {{Kind::Error, "SndRcv: Pipe Error!"}}, false},
        {"other model",
         [&] { deviceState().model = "PELU-10USB"; },
         {{Kind::Error, modelMismatch("PELU-10USB")}},
         false},
        {"unplugged at the write",
         [&] { driver().unplugAfterFrames(1); },
         {{Kind::Plain, "SndRcv: SendDelay Error!"}},
         true},
        {"write answer stalled",
         [&] { driver().faultAnswer(AnswerFault::stalled(), 1); },
         {{Kind::Plain, "SndRcv: ReceiveDelay Error!"}, {Kind::Plain, "Error Code :121"}},
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Repairs the device before the window is opened, since opening it already asks the device
        // for access.
        driver().plugIn();
        deviceState().model = "PELU-20USB";
        QWidget *window = openPasswordWindow();
        ASSERT_TRUE(window);
        type(window, "nova", "nova");
        // Comes after the window is open, or the fault would strike the access question of the
        // connection window and this window would not appear.
        c.fault();
        if (c.asked)
            m_dialogs->answerConfirm(true);
        click(window, "btnSavePassword");
        m_dialogs->expectMessages(c.messages);
        EXPECT_EQ(m_dialogs->takeQuestions().size(), c.asked ? 1 : 0);
        EXPECT_EQ(m_dialogs->takeBeeps(), 0);
        EXPECT_FALSE(window->isVisible());
        EXPECT_TRUE(connection()->isEnabled());
        EXPECT_TRUE(pipesClosed());
    }
}
