/*
 * Tests the window that writes a new identification to the emulated device. openIdentification
 * reaches it through the connection window and drops the frames sent on the way, so a test sees
 * only what its own actions send. A successful write closes the window and runs the connection
 * window's show step again, which puts the new text in the last node of the tree. An unsupported
 * character keeps the window open with nothing sent, whereas a transport failure closes it.
 */
#include "connectfixture.h"

#include <QLineEdit>
#include <QTest>

using namespace pelu;
using namespace pelu::test;
using Kind = Dialogs::Kind;

namespace {

class NewIdentification : public ConnectTest
{
protected:
    QWidget *openIdentification()
    {
        TfrmConnect *window = openConnection();
        click(window, "bbtnChangeIdentification");
        // Opening the window sends requests too; without this call they would be counted with
        // those of the write.
        frames();
        return openWindow("frmNewIdentification");
    }
    QLineEdit *entry(QWidget *window) { return qobject_cast<QLineEdit *>(control(window, "edtNewIdentification")); }
};

} // namespace

TEST_F(NewIdentification, WritesThenShowsTheSummaryAgain)
{
    QWidget *window = openIdentification();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), "Upisite novu identifikaciju uredjaja:");
    // The same 31 characters that fit in a 34-byte text frame.
    EXPECT_EQ(entry(window)->maxLength(), 31);
    QTest::keyClicks(entry(window), "Sporedni ulaz");
    click(window, "bbtnWriteIdentification");

    const QList<QByteArray> sent = frames();
    // One write, one model request from the show step and the five summary requests make seven.
    ASSERT_EQ(sent.size(), 7);
    EXPECT_TRUE(isTextFrame(sent[0], 9, "Sporedni ulaz"));
    // The model request appears twice in a row, because the show step sends one before the
    // summary, which itself starts with another.
    EXPECT_EQ(sent.mid(1), QList<QByteArray>{kModelFrame} + kSummaryFrames) << "the show step runs again";
    EXPECT_EQ(connectionTree().last(), "[Sporedni ulaz]");
    EXPECT_EQ(deviceState().identification, "Sporedni ulaz");
    // A completed write gives one beep; the failed writes tested below give none.
    EXPECT_EQ(m_dialogs->takeBeeps(), 1);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(connection()->isEnabled());
    EXPECT_TRUE(pipesClosed());
}

TEST_F(NewIdentification, ATextTheDeviceCannotTakeIsRefused)
{
    QWidget *window = openIdentification();
    ASSERT_TRUE(window);
    entry(window)->setText(QString::fromUtf8("Ulaz ж"));
    click(window, "bbtnWriteIdentification");
    m_dialogs->expectMessages({{Kind::Plain, "Identifikacija sadrzi znak koji uredjaj ne podrzava!"}});
    EXPECT_TRUE(frames().isEmpty());
    EXPECT_TRUE(window->isVisible());

    // Letters outside ASCII are not refused as such: this text is written and comes back unchanged
    // in the tree.
    entry(window)->setText(QString::fromUtf8("Čačak"));
    click(window, "bbtnWriteIdentification");
    EXPECT_EQ(connectionTree().last(), QString::fromUtf8("[Čačak]"));
    // The beep of the successful write is taken so that it does not stay recorded.
    m_dialogs->takeBeeps();
}

TEST_F(NewIdentification, AbortAndEscapeWriteNothing)
{
    QWidget *window = openIdentification();
    ASSERT_TRUE(window);
    entry(window)->setText("x");
    click(window, "btnAbort");
    EXPECT_FALSE(window->isVisible());
    click(connection(), "bbtnChangeIdentification");
    window = openWindow("frmNewIdentification");
    ASSERT_TRUE(window);
    QTest::keyClick(entry(window), Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    // The one request comes from opening the window a second time, as those of the first opening
    // were already dropped. Neither way of closing adds a frame.
    EXPECT_EQ(frames(), QList<QByteArray>{kAccessFrame});
    // This is the text openConnection gave the device, so the "x" typed before the abort never
    // reached it.
    EXPECT_EQ(deviceState().identification, "Glavni ulaz");
    EXPECT_TRUE(connection()->isEnabled());
}

// The window closes after the transport's message without writing; the connection window is usable.
TEST_F(NewIdentification, FaultsAtTheWrite)
{
    using emulator::AnswerFault;
    struct Case
    {
        const char *name;
        std::function<void()> fault;
        QList<ScriptedDialogs::Message> messages;
    };
    const Case cases[] = {
        {"pipes do not open", [&] { driver().unplug(); }, {{Kind::Error, "SndRcv: Pipe Error!"}}},
        {"unplugged at the frame", [&] { driver().unplugAfterFrames(0); }, {{Kind::Plain, "SndRcv: SendDelay Error!"}}},
        {"answer short",
         [&] { driver().faultAnswer(AnswerFault::shorter(1)); },
         {{Kind::Plain, "SndRcv: Incorrect Receive Length Error!"}}},
        {"wrong echo", [&] { driver().faultAnswer(AnswerFault::wrongEcho(8)); }, {{Kind::Error, "Error: Wrong ID 8"}}},
    };
    // One connection window serves all the cases, which also shows that it can be used again after
    // each failure.
    TfrmConnect *connectionWindow = openConnection();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Opening the identification window needs a working device, so it is plugged in first and
        // the fault is applied only once the window is open.
        driver().plugIn();
        click(connectionWindow, "bbtnChangeIdentification");
        QWidget *window = openWindow("frmNewIdentification");
        ASSERT_TRUE(window);
        frames();
        c.fault();
        entry(window)->setText("Novi");
        click(window, "bbtnWriteIdentification");
        m_dialogs->expectMessages(c.messages);
        EXPECT_EQ(m_dialogs->takeBeeps(), 0);
        EXPECT_FALSE(window->isVisible());
        EXPECT_TRUE(connectionWindow->isEnabled());
        EXPECT_TRUE(pipesClosed());
        // The count may be zero, as when the pipes do not open, or one when the write itself went
        // out. A second frame would mean the summary was requested despite the failure.
        EXPECT_LE(frames().size(), 1) << "nothing after the failed write";
    }
}
