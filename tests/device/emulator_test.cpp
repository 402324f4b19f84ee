/*
 * Checks the emulated device that other tests rely on: its access rules, its refusals, its
 * simulated faults and its state file. Commands go through a DeviceLink as they would to a real
 * device, while the test sets up or inspects the device's memory directly through state(). Time
 * comes from a clock the fixture controls, so idle periods pass without waiting. The state file
 * tests build their own devices on a path, to see what survives from one device object to the
 * next.
 */
#include "commands.h"
#include "emulateddevice.h"
#include "keytableframes.h"
#include "scripteddialogs.h"
#include "statefile.h"
#include "workingfolder.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace pelu;
using emulator::AnswerFault;
using Kind = Dialogs::Kind;

namespace {

// Read from the last byte to the first, this is the key id F6-000000598E16-01, which the state
// file test writes as text and finds again as these bytes.
const KeyBytes kMasterKey{0x01, 0x16, 0x8E, 0x59, 0x00, 0x00, 0x00, 0xF6};
const KeyBytes kOtherKey{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};

class EmulatorTest : public ::testing::Test
{
protected:
    test::ScriptedDialogs dialogs;
    test::EmulatedDevice emulated;
    DeviceLink &link = emulated.link();
    // Milliseconds, as read by the device's clock; a test moves time on by adding to it.
    std::int64_t now = 1000;

    void SetUp() override
    {
        emulated.device().setClock([this] { return now; });
    }
};

} // namespace

TEST_F(EmulatorTest, AccessStateFollowsPasswordMastersAndTheKeyAtTheReader)
{
    enum Reader { Nothing, Master, Other };
    struct Case
    {
        bool password;
        bool master;
        Reader reader;
        int state;
    };
    // State 2 means open access: nothing is set, or a master key is at the reader. Otherwise a
    // password gives 0, and masters without a password give 1. A key that is not a master changes
    // nothing, and a master key at the reader opens access even when a password is set.
    const Case cases[] = {
        {false, false, Nothing, 2}, {false, false, Other, 2},  {true, false, Nothing, 0},
        {true, false, Other, 0},    {false, true, Nothing, 1}, {false, true, Other, 1},
        {false, true, Master, 2},   {true, true, Master, 2},   {true, true, Nothing, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "password " << c.password << " master " << c.master << " reader "
                                        << c.reader);
        emulator::DeviceState state;
        if (c.password)
            state.setPassword("tajna");
        if (c.master)
            state.masters[1] = kMasterKey;
        // The new state must also end access opened in the round before, since rows expecting 0 or
        // 1 follow rows expecting 2.
        emulated.device().setState(state);
        // Takes away the key of the previous round; otherwise the last row would still find the
        // master key at the reader and get 2 instead of 0.
        emulated.device().takeKeyFromReader();
        if (c.reader != Nothing)
            emulated.device().putKeyAtReader(c.reader == Master ? kMasterKey : kOtherKey);
        // Asked before AccessGranted, because that call sends the device a frame of its own.
        EXPECT_EQ(emulated.device().accessState(), c.state);
        EXPECT_EQ(AccessGranted(link), c.state == 2);
    }
}

TEST_F(EmulatorTest, OpenedAccessLastsUntilIdleOrPowerLoss)
{
    emulated.state().setPassword("tajna");
    ASSERT_TRUE(LoginWithPassword(link, "tajna"));
    dialogs.takeMessages();
    // Exactly the idle limit still counts as in time. The question itself restarts the period, so
    // the next step is measured from here: access is lost one millisecond past a second full
    // period.
    now += emulator::DeviceModel::kAccessIdleMs;
    EXPECT_TRUE(AccessGranted(link)); // each frame starts the idle time again
    now += emulator::DeviceModel::kAccessIdleMs + 1;
    EXPECT_FALSE(AccessGranted(link));

    ASSERT_TRUE(LoginWithPassword(link, "tajna"));
    dialogs.takeMessages();
    // The clock stands still here, so the loss of access can come only from the power loss and not
    // from idling.
    emulated.driver().unplug();
    emulated.driver().plugIn();
    EXPECT_FALSE(AccessGranted(link));

    // A master key that opened access keeps it open after it is taken away.
    emulated.state().masters[0] = kMasterKey;
    emulated.device().putKeyAtReader(kMasterKey);
    EXPECT_TRUE(AccessGranted(link));
    emulated.device().takeKeyFromReader();
    EXPECT_TRUE(AccessGranted(link));
}

TEST_F(EmulatorTest, GuardedCommandsAreRefusedWithoutAccess)
{
    emulated.state().setPassword("tajna");
    // A known value that the refused WriteSettings below would change to 2.
    emulated.state().mode = 1;
    ASSERT_TRUE(link.OpenPipes(0));
    QString model;
    EXPECT_TRUE(ReadModel(link, model)); // identifying the device needs no access

    int mode = -1, onTime = -1, pause = -1;
    // A refused command shows up in two ways: the read gets an answer of the wrong length, and the
    // write gets 0 where its command number should be repeated.
    EXPECT_FALSE(ReadSettings(link, mode, onTime, pause));
    dialogs.expectMessages({{Kind::Plain, "SndRcv: Incorrect Receive Length Error!"}});
    EXPECT_FALSE(WriteSettings(link, 2, 3, 4));
    dialogs.expectMessages({{Kind::Error, "Error: Wrong ID 0"}});
    EXPECT_EQ(emulated.state().mode, 1);

    const Frame first = KeyTableKeysFrame(FirstKeys, 0, {kMasterKey, kMasterKey, kMasterKey, kMasterKey});
    EXPECT_TRUE(SendKeyTableFrame(link, first)); // not answered, so not refused visibly
    // A frame of the second kind is answered, so here the refusal does reach the caller, as a
    // plain false without a message.
    EXPECT_FALSE(SendKeyTableFrame(link, KeyTableKeysFrame(SecondKeys, 0, {})));
    // The unanswered first frame returned true, so this is the proof that the device dropped its
    // keys.
    EXPECT_EQ(emulated.state().keyTable[0].key, emulator::kNoKey);
    dialogs.expectNoMessages();
}

TEST_F(EmulatorTest, PasswordChangeAndRemoval)
{
    ASSERT_TRUE(link.OpenPipes(0));
    EXPECT_TRUE(WritePassword(link, "nova"));
    EXPECT_TRUE(emulated.state().hasPassword());
    EXPECT_NE(emulated.state().passwordHash, "nova");
    // Access was open while the password was set and would stay so for a while; cutting the power
    // ends it and lets the new password take effect.
    emulated.device().powerDown();
    EXPECT_EQ(emulated.device().accessState(), 0);

    ASSERT_TRUE(LoginWithPassword(link, "nova"));
    dialogs.takeMessages();
    ASSERT_TRUE(link.OpenPipes(0));
    // An empty password removes the protection. With no master keys set either, the device is open
    // again even after a power loss.
    EXPECT_TRUE(WritePassword(link, ""));
    emulated.device().powerDown();
    EXPECT_EQ(emulated.device().accessState(), 2);
}

TEST_F(EmulatorTest, UnplugAfterFramesStopsAKeyTableWrite)
{
    ASSERT_TRUE(link.OpenPipes(0));
    // The first three frames of the block pass and the fourth already fails at the send. This
    // closes the pipes, and the device stays missing afterwards.
    emulated.driver().unplugAfterFrames(3);
    const auto frames = KeyTableBlockFrames(0, {});
    ASSERT_TRUE(frames.has_value());
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(SendKeyTableFrame(link, (*frames)[i]));
    EXPECT_FALSE(SendKeyTableFrame(link, (*frames)[3]));
    dialogs.expectMessages({{Kind::Plain, "SndRcv: SendDelay Error!"}});
    EXPECT_EQ(link.WritePipe(), UsbDriver::kInvalidHandle);
    EXPECT_FALSE(link.DevicePresent());
    dialogs.expectMessages({{Kind::Error, "Uredjaj nije prikljucen na racunar!"}});
}

TEST_F(EmulatorTest, FaultHitsTheFrameItWasAimedAt)
{
    ASSERT_TRUE(link.OpenPipes(0));
    // Lets 2 answers pass, those for model and version, and spoils the third. The fault is spent
    // after that and the pipes stay open, so repeating the same read succeeds.
    emulated.driver().faultAnswer(AnswerFault::wrongEcho(99), 2);
    QString text;
    EXPECT_TRUE(ReadModel(link, text));
    EXPECT_TRUE(ReadVersion(link, text));
    EXPECT_FALSE(ReadIdentification(link, text));
    dialogs.expectMessages({{Kind::Error, "Error: Wrong ID 99"}});
    EXPECT_TRUE(ReadIdentification(link, text));
}

TEST(EmulatorStateFile, DeviceKeepsItsMemoryBetweenRuns)
{
    test::WorkingFolder folder;
    test::ScriptedDialogs dialogs;
    const QString path = "device.json";
    {
        test::EmulatedDevice emulated(path);
        DeviceLink &link = emulated.link();
        ASSERT_TRUE(link.OpenPipes(0));
        ASSERT_TRUE(WriteIdentification(link, QString::fromUtf8("Kapija Čukarica")));
        ASSERT_TRUE(WriteSettings(link, 1, 50, 20));
        DeviceKeyBlock records;
        // Place 2 in block 3. With 8 slots to a block this is slot 3 * 8 + 2 = 26 of the whole
        // table, where it is looked up after reloading.
        records[2] = {"F6-000000598E16-01", 7, QString::fromUtf8("Đurđa")};
        const auto frames = KeyTableBlockFrames(3, records);
        ASSERT_TRUE(frames.has_value());
        for (const Frame &frame : *frames)
            ASSERT_TRUE(SendKeyTableFrame(link, frame));
        // The FF id marks a master place as empty.
        ASSERT_TRUE(WriteMasters(link, "F6-000000598E16-01", "FF-FFFFFFFFFFFF-FF", "FF-FFFFFFFFFFFF-FF"));
        ASSERT_TRUE(WritePassword(link, "tajna"));
        link.ClosePipes(); // the last pipe closing writes the file
        EXPECT_TRUE(QFile::exists(path));
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("F6-000000598E16-01"));
    EXPECT_TRUE(text.contains(QString::fromUtf8("Đurđa").toUtf8()));
    // The password must not be readable in the file, although the reloaded device can still check
    // it.
    EXPECT_FALSE(text.contains("tajna"));

    // The first device ended with its block, so whatever this one knows has come from the file.
    test::EmulatedDevice emulated(path);
    EXPECT_TRUE(emulated.driver().stateFileError().isEmpty());
    EXPECT_EQ(emulated.device().accessState(), 0); // the password came back
    EXPECT_TRUE(emulated.state().passwordMatches("tajna"));
    // The memory holds one byte per character, with 0xC8 for the first letter of the second word,
    // while the file holds UTF-8 text.
    EXPECT_EQ(emulated.state().identification, QByteArray("Kapija \xC8ukarica"));
    EXPECT_EQ(emulated.state().onTime, 50u);
    const emulator::DeviceSlot &slot = emulated.state().keyTable[26];
    EXPECT_EQ(KeyIdFromBytes(slot.key), "F6-000000598E16-01");
    // The literal is split because a hex escape takes in all hex digits that follow, and the 'a'
    // would become part of it.
    EXPECT_EQ(slot.owner, QByteArray("\xD0ur\xF0"
                                     "a"));
    EXPECT_EQ(slot.group, 7);
    EXPECT_EQ(emulated.state().masters[0], kMasterKey);
}

TEST(EmulatorStateFile, BrokenFileIsReportedAndLeftAlone)
{
    test::WorkingFolder folder;
    // Besides text that is not JSON or not an object, these hold values out of range, of the wrong
    // type or incomplete. Slot 512 is one past the last of 512 slots, the owner has 31 characters
    // where 30 fit, and one entry has a key but no slot.
    const QByteArray cases[] = {
        "not json",
        "[1, 2]",
        R"({"capacity": 70000})",
        R"({"keys": [{"slot": 512, "key": "FF-FFFFFFFFFFFF-FF"}]})",
        R"({"keys": [{"slot": 3, "key": "F6-000000598E16"}]})",
        R"({"keys": [{"key": "F6-000000598E16-01"}]})",
        R"({"keys": [{"slot": 1, "key": "F6-000000598E16-01", "owner": "0123456789012345678901234567890"}]})",
        R"({"masters": [12]})",
        R"({"identification": 5})",
        R"({"password": {"salt": "zz", "sha256": "00"}})",
        R"({"settings": {"onTime": -1}})",
    };
    for (const QByteArray &content : cases) {
        SCOPED_TRACE(content.toStdString());
        QFile file("broken.json");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        file.close();
        {
            emulator::EmulatedDriver driver("broken.json");
            EXPECT_FALSE(driver.stateFileError().isEmpty());
            // A broken file leaves the device usable, with its default state.
            EXPECT_EQ(driver.device().state().model, "PELU-20USB");
            const UsbDriver::Handle handle = driver.open(0, kDeviceSelector, kDeviceEndpoint, 0);
            // A settings frame, 9 bytes long as its second byte says, gives the device something
            // new to save. Closing the last pipe normally writes the file, so without this change
            // the comparison below would prove little.
            const std::uint8_t settings[9] = {16, 9, 1, 1, 0, 0, 1, 0, 0};
            std::uint32_t sent = 0;
            EXPECT_TRUE(driver.write(handle, settings, 9, &sent, 100));
            driver.close(handle);
        }
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), content);
        file.close();
    }
}
