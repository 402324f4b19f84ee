/*
 * Reads whole configurations from an emulated device and checks the values, the listed keys, the
 * frames sent, the gauges and the way a read ends. A test prepares the device's state, calls
 * read() and compares the results, which the fixture keeps. read() records each gauge change in
 * shown, and the next stop point asks goOn about the last one; that is how a test cancels at a
 * chosen step. The results and the key table live on between calls, so a second read starts from
 * what the first one left.
 */
#include "deviceread.h"
#include "emulateddevice.h"
#include "scripteddialogs.h"
#include "transferkeys.h"

#include <gtest/gtest.h>

using namespace pelu;
using emulator::AnswerFault;
using Kind = Dialogs::Kind;

namespace {

// Frames before the key table: model, capacity, version, identification, settings.
constexpr int kFramesBeforeTable = 5;
// The first frame of block b's reads (its keys; its four owner pairs follow).
int blockFrame(int block)
{
    // Counted from 0, so this is also how many frames go out before the block: block 40 gives 5 +
    // 5 * 40 = 205, and block 64, one past the last, gives all 325.
    return kFramesBeforeTable + 5 * block;
}

class DeviceReadTest : public ::testing::Test
{
protected:
    test::ScriptedDialogs dialogs;
    test::EmulatedDevice emulated;
    emulator::DeviceState &state = emulated.state();
    Table keys{QStringLiteral("cdsConfigInDevice"), KeysInDeviceFields()};
    DeviceReading reading;
    ReadGauges gauges;
    QList<ReadGauges> shown;
    // Whether the read goes on after the gauges were shown.
    std::function<bool(const ReadGauges &)> goOn = [](const ReadGauges &) { return true; };

    void SetUp() override { keys.createDataSet(); }

    TransferEnd read()
    {
        // The operation shows each change of the gauges and then handles what is pending: a cancel asked
        // for there stops the read.
        DeviceOperation operation({.stopPoint =
                                       [&] {
                                           // shown is not cleared between reads. Until a new read
                                           // shows its first gauge, this still sees the last one
                                           // of the read before, so goOn has to accept that old
                                           // value.
                                           if (!shown.isEmpty() && !goOn(shown.last()))
                                               operation.requestCancel();
                                       },
                                   .stepStarted = {},
                                   .readGaugesChanged = [this](const ReadGauges &now) { shown << now; },
                                   .writeGaugesChanged = {},
                                   .committed = {},
                                   .finished = {}});
        EXPECT_TRUE(operation.begin());
        return ReadDeviceConfiguration(emulated.link(), reading, keys, gauges, operation);
    }

    std::vector<DeviceKeyRecord> rows() const
    {
        std::vector<DeviceKeyRecord> result;
        for (int row = 0; row < keys.recordCount(); ++row)
            result.push_back({keys.valueAt(row, 0).toString(), static_cast<std::uint8_t>(keys.valueAt(row, 1).toInt()),
                              keys.valueAt(row, 2).toString()});
        return result;
    }

    // Used after completed, failed and cancelled reads alike: the table has to stand on its first
    // row, or at -1 when it has none.
    void expectEndState()
    {
        EXPECT_EQ(emulated.driver().openPipeCount(), 0);
        EXPECT_EQ(keys.recNo(), keys.isEmpty() ? -1 : 0);
    }
};

} // namespace

TEST_F(DeviceReadTest, ReadsEverythingInOrderWithGaugesAndPauses)
{
    state.identification = "Glavni ulaz";
    state.mode = 2;
    state.onTime = 50;
    state.minOffTime = 5;
    state.capacity = 500;
    // Slot 7 is the last of block 0 and slot 300 lies in block 37 (300 / 8). Empty slots give no
    // rows, so the three keys come back as rows 0 to 2 in slot order.
    test::putSlot(state, 0, test::validKey(1), 3, "Petar Petrovic");
    test::putSlot(state, 7, test::validKey(2), 0, "");
    test::putSlot(state, 300, test::validKey(3), 99, QByteArray(30, 'x'));

    EXPECT_EQ(read(), TransferEnd::Completed);
    dialogs.expectNoMessages();
    EXPECT_EQ(reading.model, "PELU-20USB");
    EXPECT_EQ(reading.maxKeys, 500);
    EXPECT_EQ(reading.version, "1.5");
    EXPECT_EQ(reading.identification, "Glavni ulaz");
    EXPECT_EQ(reading.mode, 2);
    EXPECT_EQ(reading.onTime, 50);
    EXPECT_EQ(reading.minOffTime, 5);
    EXPECT_TRUE(reading.invalidKeySlots.empty());
    const std::vector<DeviceKeyRecord> expected = {{test::validKey(1), 3, "Petar Petrovic"},
                                                   {test::validKey(2), 0, ""},
                                                   {test::validKey(3), 99, QString(30, u'x')}};
    EXPECT_EQ(rows(), expected);

    // The first gauge moves in three steps, the next two in one each, and the last after each
    // block: block 0 still shows 0, block 40 shows 4000 / 63 = 63, and only block 63 reaches 100.
    QList<ReadGauges> gaugeSteps = {{50, 0, 0, 0}, {75, 0, 0, 0}, {100, 0, 0, 0}, {100, 100, 0, 0}, {100, 100, 100, 0}};
    for (int block = 0; block < 64; ++block)
        gaugeSteps << ReadGauges{100, 100, 100, block * 100 / 63};
    EXPECT_EQ(shown, gaugeSteps);
    EXPECT_EQ(gauges, (ReadGauges{100, 100, 100, 100}));
    EXPECT_EQ(emulated.takePauses(), QList<int>({50, 50, 50, 50, 50}));

    const QList<QByteArray> frames = emulated.takeFrames();
    ASSERT_EQ(frames.size(), kFramesBeforeTable + 320);
    const int commands[] = {4, 6, 5, 8, 15};
    for (int i = 0; i < kFramesBeforeTable; ++i)
        EXPECT_EQ(frames[i], test::bytes({char(commands[i]), 2}));
    for (int block = 0; block < 64; ++block) {
        EXPECT_EQ(frames[blockFrame(block)], test::bytes({17, 5, 0, char(block), 0}));
        for (int pair = 0; pair < 4; ++pair) {
            // A pair index covers two slots and goes out low byte first. The highest is 63 * 4 + 3
            // = 255, so the high byte stays 0 through the whole table.
            const int index = block * 4 + pair;
            EXPECT_EQ(frames[blockFrame(block) + 1 + pair],
                      test::bytes({17, 5, 1, char(index & 0xFF), char(index >> 8)}));
        }
    }
    expectEndState();
}

TEST_F(DeviceReadTest, GroupsAbove99AndOwnerLengthsOutsideTheEntryReadAsNothing)
{
    for (int slot = 0; slot < 4; ++slot)
        test::putSlot(state, slot, test::validKey(slot), 0, "");
    test::putSlot(state, 2, test::validKey(2), 150, "Ana");
    test::putSlot(state, 3, test::validKey(3), 100, "Mika");
    // The owner entries of slots 0 and 1: length 31 with group 99, then length 0 behind characters.
    QByteArray entries(64, '\0');
    // One answer holds two entries of 32 bytes: the length, up to 30 characters, and the group in
    // the last byte, here bytes 31 and 63. A length of 0 or above 30 empties the owner but leaves
    // the group.
    entries[0] = 31;
    entries.replace(1, 30, QByteArray(30, 'z'));
    entries[31] = 99;
    entries[32] = 0;
    entries.replace(33, 4, "Zika");
    entries[63] = 7;
    emulated.driver().faultAnswer(AnswerFault::replacedBy(entries), blockFrame(0) + 1);

    EXPECT_EQ(read(), TransferEnd::Completed);
    const std::vector<DeviceKeyRecord> expected = {{test::validKey(0), 99, ""},
                                                   {test::validKey(1), 7, ""},
                                                   {test::validKey(2), 0, "Ana"},
                                                   {test::validKey(3), 0, "Mika"}};
    EXPECT_EQ(rows(), expected);
}

TEST_F(DeviceReadTest, AnEmptyTableListsNothing)
{
    EXPECT_EQ(read(), TransferEnd::Completed);
    EXPECT_EQ(keys.recordCount(), 0);
    EXPECT_EQ(gauges, (ReadGauges{100, 100, 100, 100}));
    expectEndState();
}

TEST_F(DeviceReadTest, AnotherModelStopsBeforeAnyGauge)
{
    state.model = "PELU-10USB";
    EXPECT_EQ(read(), TransferEnd::Failed);
    dialogs.expectMessages({{Kind::Error, "Ovaj program iskljucivo radi administraciju uredjaja PELU-20USB\r   i "
                                          "ne moze se primenjivati na drugim uredjajima !!!"}});
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(gauges, ReadGauges{});
    EXPECT_EQ(emulated.takeFrames().size(), 1);
    expectEndState();
}

// A transport error in block 40 stops the read with the key table read up to block 39; a new read
// starts the table again and reads it whole.
TEST_F(DeviceReadTest, ATransportErrorStopsAndANewReadStartsOver)
{
    // With eight slots to a block, 319 is the last slot of block 39 and 320 the first of block 40,
    // so the keys stand on either side of the failure.
    test::putSlot(state, 319, test::validKey(319), 1, "Zadnji u bloku 39");
    test::putSlot(state, 320, test::validKey(320), 2, "Prvi u bloku 40");
    emulated.driver().faultAnswer(AnswerFault::stalled(), blockFrame(40));

    EXPECT_EQ(read(), TransferEnd::Failed);
    dialogs.expectMessages({{Kind::Plain, "SndRcv: ReceiveDelay Error!"}, {Kind::Plain, "Error Code :121"}});
    // Block 39 was the last one finished: 3900 / 63 gives 61, rounded down.
    EXPECT_EQ(gauges, (ReadGauges{100, 100, 100, 61}));
    EXPECT_EQ(rows(), (std::vector<DeviceKeyRecord>{{test::validKey(319), 1, "Zadnji u bloku 39"}}));
    EXPECT_EQ(emulated.takeFrames().size(), blockFrame(40) + 1);
    expectEndState();

    EXPECT_EQ(read(), TransferEnd::Completed);
    // Two rows and not three: the row left by the failed read has to go before the table is filled
    // again.
    EXPECT_EQ(rows(), (std::vector<DeviceKeyRecord>{{test::validKey(319), 1, "Zadnji u bloku 39"},
                                                    {test::validKey(320), 2, "Prvi u bloku 40"}}));
    expectEndState();
}

TEST_F(DeviceReadTest, StopsAtTheNextStepWhenAskedTo)
{
    struct Case
    {
        const char *name;
        ReadGauges stopAt;
        int frames; // sent before the read stopped
    };
    // A gauge is shown once its step is done, so that step's frames count: block 10 shows 1000 /
    // 63 = 15 with 60 frames sent. After the last block all 325 frames are out, and the read still
    // ends as cancelled.
    const Case cases[] = {
        {"first gauge", {50, 0, 0, 0}, 1},
        {"settings gauge", {100, 100, 100, 0}, kFramesBeforeTable},
        {"block 10", {100, 100, 100, 10 * 100 / 63}, blockFrame(11)},
        {"last block", {100, 100, 100, 100}, blockFrame(64)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        gauges = {};
        goOn = [&](const ReadGauges &now) { return !(now == c.stopAt); };
        EXPECT_EQ(read(), TransferEnd::Cancelled);
        EXPECT_EQ(gauges, c.stopAt);
        EXPECT_EQ(emulated.takeFrames().size(), c.frames);
        expectEndState();
    }
    dialogs.expectNoMessages();
}

// A garbled key is not left out: it gets its row, and its slot number goes into invalidKeySlots as
// well.
TEST_F(DeviceReadTest, GarbledKeysAreListedAndNamedBySlot)
{
    // Only the last two characters differ from the key of an empty slot, which is enough to make
    // this a garbled key and not an empty slot.
    test::putSlot(state, 5, "FF-FFFFFFFFFFFF-EE", 0, "");
    test::putSlot(state, 9, test::validKey(9), 4, "Ana");
    test::putSlot(state, 511, test::keyWithBadCrc(511), 0, "");

    EXPECT_EQ(read(), TransferEnd::Completed);
    EXPECT_EQ(rows().size(), 3u);
    EXPECT_EQ(reading.invalidKeySlots, (std::vector<int>{5, 511}));

    test::putSlot(state, 5, test::validKey(5), 0, "");
    test::putSlot(state, 511, test::validKey(511), 0, "");
    // The same reading object is used again, so the slots noted by the first read must be cleared
    // by the second.
    EXPECT_EQ(read(), TransferEnd::Completed);
    EXPECT_TRUE(reading.invalidKeySlots.empty());
    EXPECT_EQ(rows().size(), 3u);
}
