/*
 * Runs master key reads and writes against an emulated device and checks the exact frames, the
 * stored keys, the messages and the number of open pipes. Both directions pass the same gate: an
 * access frame, then a model frame, and after those the one frame that reads or writes the three
 * keys. Taking the frames empties the device's log, so a test takes it once, after the transfer.
 * The failure table breaks that path at one step after another, and the frame count shows how far
 * the transfer came.
 */
#include "emulateddevice.h"
#include "masterkeytransfer.h"
#include "scripteddialogs.h"

#include <gtest/gtest.h>

using namespace pelu;
using emulator::AnswerFault;
using Kind = Dialogs::Kind;

namespace {

// The bytes lie in reverse of the written form: byte 7 comes first, then bytes 6 down to 1, then
// byte 0. So 01 16 8E 59 00 00 00 F6 reads F6-000000598E16-01.
const KeyBytes kExampleKey{0x01, 0x16, 0x8E, 0x59, 0x00, 0x00, 0x00, 0xF6};
const KeyBytes kSecondKey{0x01, 0xCD, 0xAB, 0x23, 0x01, 0x00, 0x00, 0xF8};
const QByteArray kAccessFrame("\x01\x02", 2);
const QByteArray kModelFrame("\x04\x02", 2);

class MasterKeyTransferTest : public ::testing::Test
{
protected:
    test::ScriptedDialogs dialogs;
    test::EmulatedDevice emulated;
    DeviceOperation operation;

    void expectPipesClosed() { EXPECT_EQ(emulated.driver().openPipeCount(), 0); }
};

} // namespace

TEST_F(MasterKeyTransferTest, ReadAsksAccessChecksModelThenReads)
{
    // The empty place in the middle shows that each master keeps its own index, and that kNoKey is
    // read as empty parts, not as F digits.
    emulated.state().masters = {kExampleKey, emulator::kNoKey, kSecondKey};
    emulated.device().putKeyAtReader(kSecondKey); // a master at the reader opens access
    MasterKeyFields fields;
    ASSERT_TRUE(ReadMasterKeys(emulated.link(), operation, fields));
    EXPECT_EQ(emulated.takeFrames(), (QList<QByteArray>{kAccessFrame, kModelFrame, QByteArray("\x0A\x02", 2)}));
    EXPECT_EQ(fields[0], (KeyIdParts{"F6", "000000598E16", "01"}));
    EXPECT_EQ(fields[1], KeyIdParts{});
    EXPECT_EQ(fields[2], (KeyIdParts{"F8", "00000123ABCD", "01"}));
    expectPipesClosed();
}

TEST_F(MasterKeyTransferTest, WriteSendsMaster1First)
{
    // For a write, the empty place is given as text of all F, which has to reach the device as
    // kNoKey.
    ASSERT_TRUE(WriteMasterKeys(emulated.link(), operation,
                                {"F6-000000598E16-01", "FF-FFFFFFFFFFFF-FF", "F8-00000123ABCD-01"}));
    const QList<QByteArray> frames = emulated.takeFrames();
    ASSERT_EQ(frames.size(), 3);
    EXPECT_EQ(frames[0], kAccessFrame);
    EXPECT_EQ(frames[1], kModelFrame);
    // 0x1A is 26, the length of the whole frame: these 2 bytes and three keys of 8 bytes each.
    QByteArray expected("\x0B\x1A", 2);
    for (const KeyBytes &key : {kExampleKey, emulator::kNoKey, kSecondKey})
        expected.append(reinterpret_cast<const char *>(key.data()), key.size());
    EXPECT_EQ(frames[2], expected);
    EXPECT_EQ(emulated.state().masters, (std::array<KeyBytes, 3>{kExampleKey, emulator::kNoKey, kSecondKey}));
    expectPipesClosed();
}

// Every failure on the way stops with the messages of the step that failed; nothing is written and
// the pipes end closed.
TEST(MasterKeyTransfer, FailuresOnTheWay)
{
    test::ScriptedDialogs dialogs;
    struct Case
    {
        const char *name;
        std::function<void(test::EmulatedDevice &)> fault;
        QList<test::ScriptedDialogs::Message> messages;
        int frames; // frames the device took
    };
    // The one arg call fills both %1 markers with 22 spaces.
    const QString otherModel =
        QStringLiteral("Paznja! Program ocekuje komunikaciju sa uredjajem: \r\r%1PELU-20USB\r\ra "
                       "pronasao uredjaj:\r\r%1PELU-10USB\r\r\r\rKomunikacija sa uredjajem je "
                       "obustavljena!!!\r")
            .arg(QString(22, u' '));
    // Faulty answers are counted from 0: access, model, write. A frame whose answer fails was
    // still taken, so a short model answer gives 2 frames, while a cable pulled after the first
    // frame gives 1. At the write step the transport's message is followed by the step's own; at
    // the model step it stands alone.
    const Case cases[] = {
        {"no device",
         [](test::EmulatedDevice &emulated) { emulated.driver().unplug(); },
         {{Kind::Error, "Uredjaj nije prikljucen na racunar!"}},
         0},
        {"master key wanted",
         [](test::EmulatedDevice &emulated) { emulated.state().masters[0] = kExampleKey; },
         {{Kind::Warning, "Ucitavanje obustavljeno!\rPrislonite na citac MASTER kljuc zbog autorizacije pristupa!"}},
         1},
        {"other model",
         [](test::EmulatedDevice &emulated) { emulated.state().model = "PELU-10USB"; },
         {{Kind::Error, otherModel}},
         2},
        {"unplugged before the model",
         [](test::EmulatedDevice &emulated) { emulated.driver().unplugAfterFrames(1); },
         {{Kind::Plain, "SndRcv: SendDelay Error!"}},
         1},
        {"model answer short",
         [](test::EmulatedDevice &emulated) { emulated.driver().faultAnswer(AnswerFault::shorter(3), 1); },
         {{Kind::Plain, "SndRcv: Incorrect Receive Length Error!"}},
         2},
        {"unplugged at the write",
         [](test::EmulatedDevice &emulated) { emulated.driver().unplugAfterFrames(2); },
         {{Kind::Plain, "SndRcv: SendDelay Error!"}, {Kind::Error, "Greska pri upisu MASTER-a!"}},
         2},
        {"write echo wrong",
         [](test::EmulatedDevice &emulated) { emulated.driver().faultAnswer(AnswerFault::wrongEcho(10), 2); },
         {{Kind::Error, "Error: Wrong ID 10"}, {Kind::Error, "Greska pri upisu MASTER-a!"}},
         3},
        {"write answer stalled",
         [](test::EmulatedDevice &emulated) { emulated.driver().faultAnswer(AnswerFault::stalled(), 2); },
         {{Kind::Plain, "SndRcv: ReceiveDelay Error!"},
          {Kind::Plain, "Error Code :121"},
          {Kind::Error, "Greska pri upisu MASTER-a!"}},
         3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new device and operation for each case, so that no fault carries over to the next.
        test::EmulatedDevice emulated;
        DeviceOperation operation;
        c.fault(emulated);
        EXPECT_FALSE(WriteMasterKeys(emulated.link(), operation,
                                     {"F8-00000123ABCD-01", "FF-FFFFFFFFFFFF-FF", "FF-FFFFFFFFFFFF-FF"}));
        dialogs.expectMessages(c.messages);
        EXPECT_EQ(emulated.takeFrames().size(), c.frames);
        EXPECT_EQ(emulated.driver().openPipeCount(), 0);
    }
}
