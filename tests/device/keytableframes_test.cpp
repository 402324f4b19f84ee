/*
 * Checks the frames that write the key table and the query for the key at the reader. A block
 * covers 8 slots in 10 frames: two with four keys each, then for each pair of slots two frames
 * with an owner and a group. Frames go in twos, the first unanswered and the second answered. The
 * KeyTableFrames tests compare bytes without a device, while the KeyTableTest ones send the frames
 * to an emulated device and look at its memory and traffic.
 */
#include "emulateddevice.h"
#include "keyatreader.h"
#include "keytableframes.h"
#include "scripteddialogs.h"

#include <gtest/gtest.h>

using namespace pelu;
using emulator::AnswerFault;
using Kind = Dialogs::Kind;

namespace {

const KeyBytes kExampleKey{0x01, 0x16, 0x8E, 0x59, 0x00, 0x00, 0x00, 0xF6};

// Copies exactly length bytes, zeros included, since a frame is not a terminated string.
QByteArray frameBytes(const Frame &frame, int length = kKeyTableFrameLength)
{
    return QByteArray(reinterpret_cast<const char *>(frame.data()), length);
}

// Places not listed stay zero, so a case spells out only the bytes that matter for acceptance.
Frame answerFrame(std::initializer_list<int> values)
{
    Frame frame{};
    int i = 0;
    for (int v : values)
        frame[i++] = static_cast<std::uint8_t>(v);
    return frame;
}

class KeyTableTest : public ::testing::Test
{
protected:
    test::ScriptedDialogs dialogs;
    test::EmulatedDevice emulated;
    DeviceLink &link = emulated.link();

    // A fatal failure here makes gtest skip the test body, so the tests can rely on open pipes.
    void SetUp() override { ASSERT_TRUE(link.OpenPipes(0)); }
};

} // namespace

TEST(KeyTableFrames, KeysFrameLayout)
{
    const KeyBytes other{0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17};
    const Frame frame = KeyTableKeysFrame(SecondKeys, 0x0102, {kExampleKey, other, emulator::kNoKey, kExampleKey});
    const QByteArray sent = frameBytes(frame);
    // Command 18, length 37, kind 1, then the index with its low byte first: 0x0102 travels as 02
    // 01. The four keys follow from byte 5 in steps of 8 and end with the frame at byte 37.
    EXPECT_EQ(sent.left(5), QByteArray("\x12\x25\x01\x02\x01", 5));
    EXPECT_EQ(sent.mid(5, 8), QByteArray(reinterpret_cast<const char *>(kExampleKey.data()), 8));
    EXPECT_EQ(sent.mid(13, 8), QByteArray(reinterpret_cast<const char *>(other.data()), 8));
    EXPECT_EQ(sent.mid(21, 8), QByteArray(8, '\xFF'));
    EXPECT_EQ(sent.mid(29, 8), QByteArray(reinterpret_cast<const char *>(kExampleKey.data()), 8));
}

TEST(KeyTableFrames, OwnerFrameLayout)
{
    struct Case
    {
        QString owner;
        QByteArray characters;
    };
    const Case cases[] = {
        {"", ""},
        {QString::fromUtf8("Đorđe Šarić"), QByteArray("\xD0or\xF0"
                                                      "e \x8A"
                                                      "ari\xE6")},
        {QString(30, u'x'), QByteArray(30, 'x')},
        {QString(35, u'y'), QByteArray(30, 'y')}, // an entry holds 30 characters
    };
    for (const Case &c : cases) {
        const Frame frame = KeyTableOwnerFrame(FirstOwner, 257, c.owner, 42);
        EXPECT_EQ(frameBytes(frame, 5), QByteArray("\x12\x25\x02\x01\x01", 5));
        // Byte 5 is the number of characters after encoding and cutting, so the 35-letter owner
        // gives 30. The text starts at byte 6 and can reach byte 35, which leaves byte 36 for the
        // group.
        EXPECT_EQ(frame[5], c.characters.size());
        EXPECT_EQ(frameBytes(frame).mid(6, c.characters.size()), c.characters);
        EXPECT_EQ(frame[36], 42);
    }
}

TEST(KeyTableFrames, BlockFramesInSendingOrderWithBlanks)
{
    DeviceKeyBlock records;
    records[0] = {"F6-000000598E16-01", 3, "Ana"};
    // An owner and group without a real key must not be sent. This holds both for the empty-slot
    // key here and for the missing key in slot 5.
    records[3] = {"FF-FFFFFFFFFFFF-FF", 9, "ignored"};
    records[5] = {"", 8, "ignored too"};
    records[7] = {"F6-000000598E16-01", 99, "Zoran"};
    const auto frames = KeyTableBlockFrames(2, records);
    ASSERT_TRUE(frames.has_value());

    const int expectedKinds[] = {0, 1, 2, 3, 2, 3, 2, 3, 2, 3};
    // Key frames carry the block number itself, owner frames the number of a pair of slots: block
    // 2 starts at pair 2 * 4 = 8. Slot 5 is the second of its pair and so travels in kind 3 with
    // index 8 + 5 / 2 = 10.
    const int expectedIndex[] = {2, 2, 8, 8, 9, 9, 10, 10, 11, 11};
    for (int i = 0; i < kKeyTableFramesPerBlock; ++i) {
        EXPECT_EQ((*frames)[i][2], expectedKinds[i]) << i;
        EXPECT_EQ((*frames)[i][3] | ((*frames)[i][4] << 8), expectedIndex[i]) << i;
    }
    EXPECT_EQ((*frames)[0],
              KeyTableKeysFrame(FirstKeys, 2, {kExampleKey, emulator::kNoKey, emulator::kNoKey, emulator::kNoKey}));
    EXPECT_EQ((*frames)[2], KeyTableOwnerFrame(FirstOwner, 8, "Ana", 3));
    EXPECT_EQ((*frames)[5], KeyTableOwnerFrame(SecondOwner, 9, "", 0));  // slot 3, the empty-slot key
    EXPECT_EQ((*frames)[7], KeyTableOwnerFrame(SecondOwner, 10, "", 0)); // slot 5, no key
    EXPECT_EQ((*frames)[9], KeyTableOwnerFrame(SecondOwner, 11, "Zoran", 99));

    // This id lacks its last part. One such id makes the whole block fail, so no frames exist that
    // could write the slot as blank.
    records[4].KeyID = "F6-000000598E16";
    EXPECT_FALSE(KeyTableBlockFrames(2, records).has_value());
}

TEST(KeyTableFrames, AnswerAcceptance)
{
    const Frame second = KeyTableKeysFrame(SecondKeys, 0x0105, {});
    struct Case
    {
        Frame answer;
        bool accepted;
    };
    // Accepted means that byte 0 repeats the command, byte 2 is not 0, and bytes 3 and 4 repeat
    // the index, low byte first. Byte 1 does not matter, as the row with 0 there shows.
    const Case cases[] = {
        {answerFrame({18, 5, 1, 0x05, 0x01}), true},  {answerFrame({18, 0, 255, 0x05, 0x01}), true},
        {answerFrame({18, 5, 0, 0x05, 0x01}), false}, // refused
        {answerFrame({17, 5, 1, 0x05, 0x01}), false}, // wrong echo
        {answerFrame({18, 5, 1, 0x01, 0x05}), false}, // index bytes swapped
        {answerFrame({18, 5, 1, 0x05, 0x00}), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(KeyTableAnswerAccepted(second, c.answer), c.accepted);
    // Kinds 1 and 3 are answered, kinds 0 and 2 are not.
    EXPECT_TRUE(KeyTableFrameAwaitsAnswer(second));
    EXPECT_TRUE(KeyTableFrameAwaitsAnswer(KeyTableOwnerFrame(SecondOwner, 0, "", 0)));
    EXPECT_FALSE(KeyTableFrameAwaitsAnswer(KeyTableKeysFrame(FirstKeys, 0, {})));
    EXPECT_FALSE(KeyTableFrameAwaitsAnswer(KeyTableOwnerFrame(FirstOwner, 0, "", 0)));
}

TEST_F(KeyTableTest, WholeTableWriteReachesTheDevice)
{
    DeviceKeyBlock records;
    records[1] = {"F6-000000598E16-01", 12, "Milan"};
    for (int block = 0; block < kKeyTableBlocks; ++block) {
        const auto frames =
            KeyTableBlockFrames(static_cast<std::uint16_t>(block), block == 5 ? records : DeviceKeyBlock{});
        ASSERT_TRUE(frames.has_value());
        for (const Frame &frame : *frames)
            ASSERT_TRUE(SendKeyTableFrame(link, frame));
    }
    dialogs.expectNoMessages();
    const auto &traffic = emulated.driver().traffic();
    // 64 blocks of 10 frames each.
    ASSERT_EQ(traffic.size(), 640);
    for (int i : {0, 1, 2, 3}) {
        EXPECT_EQ(traffic[i].sendTimeoutMs, 100u);
        // Kinds alternate from the start of the block, so the even frames expect nothing and do
        // not wait, while the odd ones expect 5 bytes within 100 ms.
        EXPECT_EQ(traffic[i].expected, i % 2 == 0 ? 0u : 5u);
        EXPECT_EQ(traffic[i].receiveTimeoutMs, i % 2 == 0 ? 0u : 100u);
    }
    // Place 1 in block 5 is slot 5 * 8 + 1 = 41; its neighbour 40 must have stayed blank.
    const emulator::DeviceSlot &slot = emulated.state().keyTable[41];
    EXPECT_EQ(slot.key, kExampleKey);
    EXPECT_EQ(slot.owner, "Milan");
    EXPECT_EQ(slot.group, 12);
    EXPECT_TRUE(emulated.state().keyTable[40].isBlank());
}

TEST_F(KeyTableTest, RefusedOrWrongAnswersAreNotAccepted)
{
    const Frame second = KeyTableKeysFrame(SecondKeys, 5, {});
    const Frame secondOwner = KeyTableOwnerFrame(SecondOwner, 21, "x", 1);
    // The refusal is aimed at one kind and index, and SendKeyTableFrame passes it on as false
    // without a message.
    emulated.device().refuseKeyTableFrame(SecondKeys, 5);
    EXPECT_FALSE(SendKeyTableFrame(link, second));
    emulated.device().refuseKeyTableFrame(SecondOwner, 21);
    EXPECT_FALSE(SendKeyTableFrame(link, secondOwner));
    dialogs.expectNoMessages();
    EXPECT_TRUE(SendKeyTableFrame(link, secondOwner)); // a refusal is for one frame

    // A wrong echo is silent here too: the messages expected at the end belong to the stalled
    // answer alone.
    emulated.driver().faultAnswer(AnswerFault::wrongEcho(17));
    EXPECT_FALSE(SendKeyTableFrame(link, second));
    emulated.driver().faultAnswer(AnswerFault::stalled());
    EXPECT_FALSE(SendKeyTableFrame(link, second));
    dialogs.expectMessages({{Kind::Plain, "SndRcv: ReceiveDelay Error!"}, {Kind::Plain, "Error Code :121"}});
}

TEST_F(KeyTableTest, KeyAtReader)
{
    // Starts as present, so the false below must have been written by the read.
    KeyAtReader result{true, kExampleKey};
    EXPECT_TRUE(ReadKeyAtReader(link, result));
    EXPECT_FALSE(result.present);

    emulated.device().putKeyAtReader(kExampleKey);
    EXPECT_TRUE(ReadKeyAtReader(link, result));
    EXPECT_TRUE(result.present);
    EXPECT_EQ(KeyIdFromBytes(result.key), "F6-000000598E16-01");
    EXPECT_EQ(emulated.driver().traffic().last().frame, QByteArray("\x03\x02", 2));
    EXPECT_EQ(emulated.driver().traffic().last().expected, 11u);

    emulated.driver().faultAnswer(AnswerFault::wrongEcho(4));
    // Kept to show that a failed read leaves the caller's key as it was.
    const KeyAtReader before = result;
    EXPECT_FALSE(ReadKeyAtReader(link, result));
    // Taking the beeps resets their count, which is why the same call gives 0 at the end.
    EXPECT_EQ(dialogs.takeBeeps(), 1);
    dialogs.expectMessages({{Kind::Plain, "Error: Wrong ID 4"}});
    EXPECT_EQ(result.key, before.key);
    EXPECT_EQ(dialogs.takeBeeps(), 0);
}
