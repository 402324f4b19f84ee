/*
 * Drives the window that reads and writes the three master keys, against an emulated device and
 * scripted dialogs. A test opens it through the connection window, fills the nine fields, clicks a
 * button and checks the frames sent, the messages, questions and beeps, and the masters the device
 * then holds. frames() and the take calls hand over what has gathered since the last call, so a
 * leftover from one step would show up in the check of the next. The answer to a question has to
 * be queued with answerConfirm() before the click that asks it.
 */
#include "connectfixture.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

using namespace pelu;
using namespace pelu::test;
using Kind = Dialogs::Kind;

namespace {

// Byte order is family, serial with its lowest byte first, then CRC. The window shows the reverse:
// this key reads F6, 000000598E16, 01.
const KeyBytes kExampleKey{0x01, 0x16, 0x8E, 0x59, 0x00, 0x00, 0x00, 0xF6};
const KeyBytes kSecondKey{0x01, 0xCD, 0xAB, 0x23, 0x01, 0x00, 0x00, 0xF8};
const QString kLastWarning =
    QStringLiteral("Poslednje upozorenje pre pocetka upisa!\r\rDa li ste sigurni da zelite nastaviti sa upisom?");
// The second byte of this frame equals its whole length, 2, as 0x1A does in the write frame below.
const QByteArray kReadMastersFrame("\x0A\x02", 2);

// Builds the frame expected for a write. 0x1A is the whole length: 2 header bytes plus 3 keys of 8
// bytes make 26. All three slots are sent each time, a slot without a key as emulator::kNoKey.
QByteArray writeMastersFrame(const std::array<KeyBytes, 3> &masters)
{
    QByteArray frame("\x0B\x1A", 2);
    for (const KeyBytes &key : masters)
        frame.append(reinterpret_cast<const char *>(key.data()), key.size());
    return frame;
}

// field(), fieldTexts() and fill() work on m_window, which is null until openMasters() has run, so
// a test calls that first.
class ChangeMaster : public ConnectTest
{
protected:
    // Takes the user's way through the connection window's button. The frames() call throws away
    // the traffic of connecting and of the access question, so a test sees just what its own
    // clicks send. The result can be null, which is why callers assert on it.
    QWidget *openMasters()
    {
        openConnection();
        click(connection(), "bbtnChangeMaster");
        frames();
        m_window = openWindow("frmChangeMaster");
        EXPECT_TRUE(m_window);
        return m_window;
    }
    // The cast gives null for a control that is not a QLineEdit, and callers use the result
    // unchecked, so the name must be exact.
    QLineEdit *field(const QString &name) { return qobject_cast<QLineEdit *>(control(m_window, name)); }
    // The nine fields, master 1 first, each as CRC, serial and family.
    QStringList fieldTexts()
    {
        // The part is the inner loop, so a text sits at 3 * (master - 1) + part. The tables of the
        // tests below use the same layout.
        QStringList texts;
        for (const char *master : {"1", "2", "3"})
            for (const char *part : {"ledtCRC", "ledtSerial", "ledtFW"})
                texts << field(QString(part) + master)->text();
        return texts;
    }
    // master counts from 1, as the field names do. setText sends no key events, so the test of
    // typing uses QTest::keyClicks instead.
    void fill(int master, const QString &crc, const QString &serial, const QString &family)
    {
        const QString n = QString::number(master);
        field("ledtCRC" + n)->setText(crc);
        field("ledtSerial" + n)->setText(serial);
        field("ledtFW" + n)->setText(family);
    }

    QWidget *m_window = nullptr;
};

} // namespace

TEST_F(ChangeMaster, OpensEmptyWithItsTexts)
{
    ASSERT_TRUE(openMasters());
    EXPECT_EQ(m_window->windowTitle(), "Promena Master Kljuceva:");
    EXPECT_TRUE(qobject_cast<QPlainTextEdit *>(control(m_window, "Memo1"))
                    ->toPlainText()
                    .startsWith("Paznja!!! Budite oprezni sa promenom MASTER kljuceva!\n"));
    // QStringList(9) holds nine null strings, which Qt compares as equal to empty text.
    EXPECT_EQ(fieldTexts(), QStringList(9));
    EXPECT_TRUE(frames().isEmpty()) << "nothing is read before the user asks";
    EXPECT_FALSE(connection()->isEnabled());
    m_window->close();
    EXPECT_TRUE(connection()->isEnabled());
}

TEST_F(ChangeMaster, ReadShowsTheMastersAndLeavesABlankOneEmpty)
{
    // The empty slot sits between two keys, so a read that skipped it would show the third key in
    // the wrong row.
    deviceState().masters = {kExampleKey, emulator::kNoKey, kSecondKey};
    m_device.device().putKeyAtReader(kExampleKey);
    ASSERT_TRUE(openMasters());
    // Old text in the row of the empty slot: the read has to blank it, not just leave it alone.
    fill(2, "AB", "", "");
    click(m_window, "btnGetMasters");
    EXPECT_EQ(fieldTexts(), (QStringList{"F6", "000000598E16", "01", "", "", "", "F8", "00000123ABCD", "01"}));
    EXPECT_EQ(frames(), (QList<QByteArray>{kAccessFrame, kModelFrame, kReadMastersFrame}));
    EXPECT_EQ(m_dialogs->takeBeeps(), 1);
    EXPECT_TRUE(pipesClosed());
    EXPECT_TRUE(m_window->isVisible()) << "the window stays open to read again";
}

TEST_F(ChangeMaster, ADeviceThatWantsItsPasswordOpensThePromptAndReadsNothing)
{
    ASSERT_TRUE(openMasters());
    // The password is set only now because the button that opens this window asks for access too,
    // and would have shown the prompt in its place.
    deviceState().setPassword("tajna");
    m_device.device().powerDown();
    // Filled so that the check for nine empty texts proves the click cleared them, although no
    // master was read.
    fill(1, "F6", "000000598E16", "01");
    click(m_window, "btnGetMasters");
    QWidget *prompt = openWindow("frmGetPasword");
    ASSERT_TRUE(prompt);
    EXPECT_EQ(frames(), QList<QByteArray>{kAccessFrame});
    EXPECT_EQ(fieldTexts(), QStringList(9));
    EXPECT_EQ(m_dialogs->takeBeeps(), 0);

    qobject_cast<QLineEdit *>(control(prompt, "medtPassword"))->setText("tajna");
    click(prompt, "bbtnPasswordOK");
    m_dialogs->takeMessages();
    EXPECT_FALSE(prompt->isVisible());
    EXPECT_FALSE(connection()->isEnabled()) << "the master window still holds the connection window";
    // Logging in does not resume the refused read, so the button is clicked again. The beeps were
    // not taken after the login, so the 1 below covers the login and this read together.
    click(m_window, "btnGetMasters");
    EXPECT_EQ(m_dialogs->takeBeeps(), 1);
    m_window->close();
    EXPECT_TRUE(connection()->isEnabled());
}

TEST_F(ChangeMaster, FieldsForceUpperCaseAndTypingMovesTheFocusOn)
{
    ASSERT_TRUE(openMasters());
    field("ledtCRC1")->setFocus();
    // A field passes the focus on once it is full: after 2 characters for the CRC, 12 for the
    // serial and 2 for the family. From the last family field it goes to the save button.
    QTest::keyClicks(field("ledtCRC1"), "f6");
    EXPECT_EQ(field("ledtCRC1")->text(), "F6");
    EXPECT_EQ(m_window->focusWidget(), field("ledtSerial1"));
    QTest::keyClicks(field("ledtSerial1"), "000000598e16");
    EXPECT_EQ(field("ledtSerial1")->text(), "000000598E16");
    EXPECT_EQ(m_window->focusWidget(), field("ledtFW1"));
    QTest::keyClicks(field("ledtFW1"), "01");
    EXPECT_EQ(m_window->focusWidget(), field("ledtCRC2"));
    field("ledtFW3")->setFocus();
    QTest::keyClicks(field("ledtFW3"), "01");
    EXPECT_EQ(m_window->focusWidget(), control(m_window, "btnSaveMasters"));
    QTest::keyClick(control(m_window, "btnSaveMasters"), Qt::Key_Return); // Enter clicks the focused button
    // Master 3 has just its family typed, while master 1 is complete and master 2 untouched, so
    // the refusal names master 3. The message also proves that Enter reached the button.
    m_dialogs->expectMessages({{Kind::Plain, "Master 3 : Popunite do kraja polja za ID kljuca!"}});
    for (const char *name : {"ledtCRC2", "ledtSerial3"}) {
        const QFontMetrics metrics = field(name)->fontMetrics();
        EXPECT_EQ(metrics.horizontalAdvance(u'1'), metrics.horizontalAdvance(u'W')) << name << ": fixed pitch";
    }
}

TEST_F(ChangeMaster, ClearEmptiesOneMasterAndFocusesItsCrc)
{
    ASSERT_TRUE(openMasters());
    // Two masters are filled so that the test shows the neighbour of the cleared one keeps its
    // text.
    fill(1, "F6", "000000598E16", "01");
    fill(2, "F8", "00000123ABCD", "01");
    click(m_window, "btnClr2");
    EXPECT_EQ(fieldTexts(), (QStringList{"F6", "000000598E16", "01", "", "", "", "", "", ""}));
    EXPECT_EQ(m_window->focusWidget(), field("ledtCRC2"));
}

TEST_F(ChangeMaster, WriteSendsTheMastersAfterTheLastWarning)
{
    ASSERT_TRUE(openMasters());
    struct Case
    {
        const char *name;
        QStringList fields; // nine texts
        std::array<KeyBytes, 3> written;
    };
    // Empty fields and fields full of zeros both end up as emulator::kNoKey. The order of the rows
    // matters, since they share one device: the second row leaves kExampleKey at the reader for
    // the third, and the third has no first master, so it leaves kSecondKey there for the read
    // after the loop.
    const Case cases[] = {
        {"all empty", QStringList(9), {emulator::kNoKey, emulator::kNoKey, emulator::kNoKey}},
        {"master 3 all zero",
         {"F6", "000000598E16", "01", "", "", "", "00", "000000000000", "00"},
         {kExampleKey, emulator::kNoKey, emulator::kNoKey}},
        {"two keys",
         {"", "", "", "F8", "00000123ABCD", "01", "F6", "000000598E16", "01"},
         {emulator::kNoKey, kSecondKey, kExampleKey}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Picks three texts for each master: for master 3 the index is 2, so it takes texts 6, 7
        // and 8.
        for (int master = 0; master < 3; ++master)
            fill(master + 1, c.fields[3 * master], c.fields[3 * master + 1], c.fields[3 * master + 2]);
        // Queued first, because the question is asked and answered inside the click.
        m_dialogs->answerConfirm(true);
        click(m_window, "btnSaveMasters");
        EXPECT_EQ(m_dialogs->takeQuestions(), QStringList{kLastWarning});
        // The access question and the model check come before the masters in each round, even
        // though the window was opened with access already given.
        EXPECT_EQ(frames(), (QList<QByteArray>{kAccessFrame, kModelFrame, writeMastersFrame(c.written)}));
        EXPECT_EQ(deviceState().masters, c.written);
        EXPECT_EQ(m_dialogs->takeBeeps(), 1);
        EXPECT_TRUE(pipesClosed());
        // After a write of a master the device wants one at the reader; the test holds the first there.
        m_device.device().putKeyAtReader(c.written[0] == emulator::kNoKey ? c.written[1] : c.written[0]);
    }
    // What was written is what the next read shows.
    click(m_window, "btnGetMasters");
    EXPECT_EQ(fieldTexts(), (QStringList{"", "", "", "F8", "00000123ABCD", "01", "F6", "000000598E16", "01"}));
    m_dialogs->takeBeeps();
}

TEST_F(ChangeMaster, RefusedFieldsSendNothing)
{
    ASSERT_TRUE(openMasters());
    struct Case
    {
        const char *name;
        QStringList fields;
        QString message;
        QString focus;
    };
    // In the third row master 1 has a wrong CRC and master 2 is incomplete, and the message names
    // master 2: all three are tested for completeness before the content of any is judged. F7 is
    // wrong because this serial and family give F6. The focus goes to the CRC field of the refused
    // master even when, as in the last row, the fault is in the serial.
    const Case cases[] = {
        {"master 2 only CRC",
         {"", "", "", "F6", "", "", "", "", ""},
         "Master 2 : Popunite do kraja polja za ID kljuca!",
         "ledtCRC2"},
        {"master 2 without family",
         {"", "", "", "F6", "000000598E16", "", "", "", ""},
         "Master 2 : Popunite do kraja polja za ID kljuca!",
         "ledtCRC2"},
        {"fill test first",
         {"F7", "000000598E16", "01", "F6", "", "", "", "", ""},
         "Master 2 : Popunite do kraja polja za ID kljuca!",
         "ledtCRC2"},
        {"wrong CRC",
         {"F7", "000000598E16", "01", "", "", "", "", "", ""},
         "Master 1 : Niste pravilno uneli ID kljuca!\r(ID se sastoji od brojeva i slova A,B,C,D,E,F)",
         "ledtCRC1"},
        {"not hexadecimal",
         {"", "", "", "", "", "", "F6", "00000059XE16", "01"},
         "Master 3 : Niste pravilno uneli ID kljuca!\r(ID se sastoji od brojeva i slova A,B,C,D,E,F)",
         "ledtCRC3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (int master = 0; master < 3; ++master)
            fill(master + 1, c.fields[3 * master], c.fields[3 * master + 1], c.fields[3 * master + 2]);
        click(m_window, "btnSaveMasters");
        m_dialogs->expectMessages({{Kind::Plain, c.message}});
        EXPECT_EQ(m_window->focusWidget(), field(c.focus));
        // The fields are checked before the last warning and before any traffic, so a refusal
        // leaves neither a question nor a frame.
        EXPECT_TRUE(m_dialogs->takeQuestions().isEmpty());
        EXPECT_TRUE(frames().isEmpty());
    }

    // Now the fields are good and the user says No. All three masters are set anew, because the
    // last row left its text in them.
    fill(1, "F6", "000000598E16", "01");
    fill(2, "", "", "");
    fill(3, "", "", "");
    m_dialogs->answerConfirm(false);
    click(m_window, "btnSaveMasters");
    EXPECT_EQ(m_dialogs->takeQuestions(), QStringList{kLastWarning});
    EXPECT_TRUE(frames().isEmpty());
    EXPECT_EQ(fieldTexts(), (QStringList{"F6", "000000598E16", "01", "", "", "", "", "", ""}));
}

// The device vanishes or fails in the middle of a read or a write: its messages, the fields empty
// after a failed read, the pipes closed and the window usable.
TEST_F(ChangeMaster, FaultsDuringReadAndWrite)
{
    using emulator::AnswerFault;
    ASSERT_TRUE(openMasters());
    struct Case
    {
        const char *name;
        bool write;
        // Run just before the click, after the device has been put back in order. The lambdas
        // capture the fixture, so a fault can change the driver or the device state.
        std::function<void()> fault;
        QList<ScriptedDialogs::Message> messages;
    };
    // A read or write sends access, model and masters, counted from 0. unplugAfterFrames(2)
    // therefore lets two frames through and stops the masters, and faultAnswer(..., 2) spoils the
    // answer to the masters. A write that fails at that frame adds its own error after the
    // transport's message, while one that fails at the model does not. The write frame starts with
    // 11, so an echo of 10 is a wrong one.
    const Case cases[] = {
        {"read: unplugged", false, [&] { driver().unplug(); }, {{Kind::Error, "Uredjaj nije prikljucen na racunar!"}}},
        {"read: unplugged at the masters",
         false,
         [&] { driver().unplugAfterFrames(2); },
         {{Kind::Plain, "SndRcv: SendDelay Error!"}}},
        {"read: masters short",
         false,
         [&] { driver().faultAnswer(AnswerFault::shorter(2), 2); },
         {{Kind::Plain, "SndRcv: Incorrect Receive Length Error!"}}},
        {"read: other model",
         false,
         [&] { deviceState().model = "PELU-10USB"; },
         {{Kind::Error, modelMismatch("PELU-10USB")}}},
        {"write: unplugged at the model",
         true,
         [&] { driver().unplugAfterFrames(1); },
         {{Kind::Plain, "SndRcv: SendDelay Error!"}}},
        {"write: unplugged at the masters",
         true,
         [&] { driver().unplugAfterFrames(2); },
         {{Kind::Plain, "SndRcv: SendDelay Error!"}, {Kind::Error, "Greska pri upisu MASTER-a!"}}},
        {"write: answer stalled",
         true,
         [&] { driver().faultAnswer(AnswerFault::stalled(), 2); },
         {{Kind::Plain, "SndRcv: ReceiveDelay Error!"},
          {Kind::Plain, "Error Code :121"},
          {Kind::Error, "Greska pri upisu MASTER-a!"}}},
        {"write: wrong echo",
         true,
         [&] { driver().faultAnswer(AnswerFault::wrongEcho(10), 2); },
         {{Kind::Error, "Error: Wrong ID 10"}, {Kind::Error, "Greska pri upisu MASTER-a!"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes the fault of the row before, an unplugged driver or another model, so that each
        // row meets a working device until its own fault.
        driver().plugIn();
        deviceState().model = "PELU-20USB";
        // Gives a failed read something to clear; for a write it is the key to send.
        fill(1, "F6", "000000598E16", "01");
        c.fault();
        // The last warning comes before the first frame, so even a write that fails at the model
        // needs its Yes.
        if (c.write)
            m_dialogs->answerConfirm(true);
        click(m_window, c.write ? "btnSaveMasters" : "btnGetMasters");
        m_dialogs->expectMessages(c.messages);
        m_dialogs->takeQuestions();
        EXPECT_EQ(m_dialogs->takeBeeps(), 0);
        if (!c.write) {
            EXPECT_EQ(fieldTexts(), QStringList(9));
        }
        EXPECT_TRUE(pipesClosed());
        EXPECT_TRUE(m_window->isEnabled());
    }
    m_window->close();
    EXPECT_TRUE(connection()->isEnabled());
}
