/*
 * Writes configurations into an emulated device and checks the frames, the slots, the gauges, the
 * messages and what is left in the device when a write stops early. Each test starts from a device
 * full of old keys, so a slot that was written can be told from one that was not. write() runs one
 * operation with the chosen parts: the model is asked first, then the values and keys are checked,
 * and only then do the settings and after them the key table go out. Failures are compared with
 * the state kept in before.
 */
#include "configurationsource.h"
#include "deviceread.h"
#include "devicewrite.h"
#include "emulateddevice.h"
#include "scripteddialogs.h"
#include "transferkeys.h"

#include <gtest/gtest.h>

using namespace pelu;
using emulator::AnswerFault;
using Kind = Dialogs::Kind;

namespace {

// Expected for a refused answer and for a lost device alike, since both can leave the table partly
// written.
const QString kTableWriteMessage =
    QStringLiteral("Greska pri upisu tabele kljuceva!!!\rTabela je samo delimicno upisana u memoriju uredjaja!");
const QByteArray kModelRequest("\x04\x02", 2);

bool sameSlots(const emulator::DeviceState &a, const emulator::DeviceState &b)
{
    // Ends at the first difference and reports that slot itself, so a failing caller shows which
    // slot it was and not just that the tables differ.
    for (int slot = 0; slot < kKeyTableSlots; ++slot) {
        const emulator::DeviceSlot &x = a.keyTable[slot];
        const emulator::DeviceSlot &y = b.keyTable[slot];
        if (x.key != y.key || x.owner != y.owner || x.group != y.group) {
            ADD_FAILURE() << "slot " << slot << " differs";
            return false;
        }
    }
    return true;
}

// A device whose table is full of other keys, so that every slot written shows.
emulator::DeviceState previouslyWrittenDevice()
{
    // These settings differ from the 1, 50 and 20 of the fixture's configuration, so a settings
    // write that should not have happened shows as well.
    emulator::DeviceState state;
    state.mode = 0;
    state.onTime = 7;
    state.minOffTime = 11;
    for (int slot = 0; slot < kKeyTableSlots; ++slot)
        test::putSlot(state, slot, test::validKey(1000 + slot), 42, "Stari vlasnik");
    return state;
}

class DeviceWriteTest : public ::testing::Test
{
protected:
    test::ScriptedDialogs dialogs;
    test::EmulatedDevice emulated;
    const emulator::DeviceState before = previouslyWrittenDevice();
    ConfigurationToWrite configuration{QStringLiteral("PELU-20USB"), 1, 50, 20, KeyTableImage(test::keyRows(3)), {}};
    WriteGauges gauges;
    QList<WriteGauges> shown;
    bool cancelled = false;
    int mayStartCalls = 0;
    int committedCalls = 0;

    void SetUp() override { emulated.device().setState(before); }

    TransferEnd write(WriteParts parts)
    {
        // Only the gauges are reset. mayStartCalls and committedCalls run on, so a test that
        // checks them has to write just once.
        gauges = {};
        shown.clear();
        DeviceOperation operation({.stopPoint =
                                       [&] {
                                           ++mayStartCalls;
                                           // The write reaches this point after the model request
                                           // and before it sends any settings or keys, so a cancel
                                           // asked for here leaves the device unchanged.
                                           if (cancelled)
                                               operation.requestCancel();
                                       },
                                   .stepStarted = {},
                                   .readGaugesChanged = {},
                                   .writeGaugesChanged = [this](const WriteGauges &now) { shown << now; },
                                   .committed = [this] { ++committedCalls; },
                                   .finished = {}});
        EXPECT_TRUE(operation.begin());
        return WriteDeviceConfiguration(emulated.link(), configuration, parts, gauges, operation);
    }

    // The frames of the key-table write the device took.
    QList<QByteArray> tableFrames()
    {
        // Keeps the frames with command 18, without the model and settings requests. Taking the
        // frames empties the device's record, so a second call gives only what was sent since.
        QList<QByteArray> frames;
        for (const QByteArray &frame : emulated.takeFrames()) {
            if (frame.at(0) == 18)
                frames << frame;
        }
        return frames;
    }

    void expectNothingWritten()
    {
        EXPECT_TRUE(sameSlots(emulated.state(), before));
        EXPECT_EQ(emulated.state().mode, before.mode);
        EXPECT_EQ(emulated.state().onTime, before.onTime);
        EXPECT_EQ(emulated.state().minOffTime, before.minOffTime);
    }
};

} // namespace

TEST_F(DeviceWriteTest, ThreeKeysGiveTheWholeTableIn640Frames)
{
    EXPECT_EQ(write({.keys = true}), TransferEnd::Completed);
    dialogs.expectNoMessages();
    EXPECT_EQ(dialogs.takeBeeps(), 1);
    // The stop point is reached once although 640 frames follow, so a cancel asked for during the
    // table does not leave it half written.
    EXPECT_EQ(mayStartCalls, 1);
    EXPECT_EQ(committedCalls, 1);

    const QList<QByteArray> frames = emulated.takeFrames();
    ASSERT_EQ(frames.size(), 1 + 640);
    EXPECT_EQ(frames[0], kModelRequest);
    for (int block = 0; block < 64; ++block) {
        // A block takes ten frames: kinds 0 and 1 carry the two halves of its eight keys, then
        // kinds 2 and 3 alternate for its four owner pairs.
        const int kinds[] = {0, 1, 2, 3, 2, 3, 2, 3, 2, 3};
        for (int i = 0; i < 10; ++i) {
            const QByteArray &frame = frames[1 + 10 * block + i];
            // Key frames are numbered by block and owner frames by pair: in block 5, i = 6 gives 5
            // * 4 + (6 - 2) / 2 = 22.
            const int index = i < 2 ? block : block * 4 + (i - 2) / 2;
            EXPECT_EQ(frame.left(5), test::bytes({18, 37, char(kinds[i]), char(index & 0xFF), char(index >> 8)}));
        }
    }
    for (int slot = 0; slot < kKeyTableSlots; ++slot) {
        // The slots past the last row are written too, as empty ones; otherwise the device would
        // keep its earlier keys there.
        const DeviceKeyRecord expected =
            slot < 3 ? test::keyRows(3)[slot] : DeviceKeyRecord{kEmptySlotKey.toString(), 0, QString()};
        ASSERT_EQ(test::slotRecord(emulated.state(), slot), expected) << slot;
    }

    QList<WriteGauges> gaugeSteps;
    for (int block = 0; block < 64; ++block)
        gaugeSteps << WriteGauges{0, block * 100 / 63};
    EXPECT_EQ(shown, gaugeSteps);
    EXPECT_TRUE(emulated.takePauses().isEmpty());
    EXPECT_EQ(emulated.state().mode, before.mode); // the settings were not chosen
    EXPECT_EQ(emulated.driver().openPipeCount(), 0);
}

TEST_F(DeviceWriteTest, RowsAfterThe512thAreNotWritten)
{
    std::vector<DeviceKeyRecord> rows = test::keyRows(600);
    rows[550].KeyID = QStringLiteral("no key at all"); // not written, so not checked
    configuration.keys = KeyTableImage(rows);
    EXPECT_EQ(write({.keys = true}), TransferEnd::Completed);
    EXPECT_EQ(tableFrames().size(), 640);
    for (int slot = 0; slot < kKeyTableSlots; ++slot)
        ASSERT_EQ(test::slotRecord(emulated.state(), slot), rows[slot]) << slot;
}

// A key list as the write window takes it from the store, at the table's size and one row past it:
// every slot holds its row, the last slot included.
TEST_F(DeviceWriteTest, AFullListFromTheStoreFillsEverySlot)
{
    // 511 rows leave the last slot empty, 512 fill it, and 513 leave one row over, which has to
    // turn up in notWritten.
    for (const int listed : {kKeyTableSlots - 1, kKeyTableSlots, kKeyTableSlots + 1}) {
        SCOPED_TRACE(listed);
        // Each pass starts again from the table of old keys, so nothing that an earlier pass wrote
        // can be taken for this one's result.
        emulated.device().setState(before);
        const std::vector<DeviceKeyRecord> keys = test::keyRows(listed);
        std::vector<KeyRecord> rows;
        for (const DeviceKeyRecord &key : keys)
            rows.push_back({QStringLiteral("Ulaz"), key.KeyID, int(key.Group), key.Owner});
        configuration = ConfigurationToWriteFrom({.DeviceConfigID = QStringLiteral("Ulaz"),
                                                  .Memo = {},
                                                  .DeviceModel = QStringLiteral("PELU-20USB"),
                                                  .MaxKeys = kKeyTableSlots,
                                                  .Mode = 1,
                                                  .OnTime = 50,
                                                  .MinOffTime = 20},
                                                 rows);
        ASSERT_EQ(write({.keys = true}), TransferEnd::Completed);
        dialogs.takeBeeps();
        for (int slot = 0; slot < kKeyTableSlots; ++slot) {
            const DeviceKeyRecord expected =
                slot < listed ? keys[slot] : DeviceKeyRecord{kEmptySlotKey.toString(), 0, QString()};
            ASSERT_EQ(test::slotRecord(emulated.state(), slot), expected) << slot;
        }
        EXPECT_EQ(configuration.notWritten.size(), std::size_t(std::max(0, listed - kKeyTableSlots)));
    }
}

TEST_F(DeviceWriteTest, GroupsTravelAsTheirLow8BitsAndOwnersCutTo30)
{
    // The cast already turns 300 into 300 - 256 = 44 here, and the device has to hold it
    // unchanged; the owner of 35 characters is cut on the way.
    configuration.keys = KeyTableImage({{test::validKey(1), static_cast<std::uint8_t>(300 & 0xFF), QString(35, u'o')}});
    EXPECT_EQ(write({.keys = true}), TransferEnd::Completed);
    EXPECT_EQ(test::slotRecord(emulated.state(), 0), (DeviceKeyRecord{test::validKey(1), 44, QString(30, u'o')}));
}

// A key that cannot be written is found before anything is written, settings included.
TEST_F(DeviceWriteTest, AKeyThatIsNoKeyStopsTheWriteBeforeAnythingIsWritten)
{
    struct Case
    {
        const char *name;
        QString key;
        QString owner;
        QString named; // how the message names it
    };
    // The message counts rows from 1, so rows[19] is named as row 20, and the owner is left out
    // when there is none. The key of an empty slot is refused in a list too, since in the device
    // it marks a slot without a key.
    const Case cases[] = {
        {"bad CRC", test::keyWithBadCrc(19), "Vlasnik 19",
         "\"" + test::keyWithBadCrc(19) + "\" (red 20, vlasnik Vlasnik 19)"},
        {"empty", "", "", "\"\" (red 20)"},
        {"empty slot key", kEmptySlotKey.toString(), "Ana", "\"FF-FFFFFFFFFFFF-FF\" (red 20, vlasnik Ana)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<DeviceKeyRecord> rows = test::keyRows(30);
        rows[19] = {c.key, 0, c.owner};
        configuration.keys = KeyTableImage(rows);
        // The settings are chosen as well, to show that the keys are checked before the settings
        // frame: only the model request goes out.
        EXPECT_EQ(write({.settings = true, .keys = true}), TransferEnd::Failed);
        dialogs.expectMessages({{Kind::Plain, "Proces upisa prekinut!\r\rU tabeli je kljuc koji je zapisan u "
                                              "nedozvoljenom formatu:\r\r" +
                                                  c.named + "\r\rNista nije upisano u memoriju uredjaja!"}});
        EXPECT_EQ(emulated.takeFrames(), QList<QByteArray>{kModelRequest});
        expectNothingWritten();
        EXPECT_EQ(emulated.driver().openPipeCount(), 0);
    }
}

TEST_F(DeviceWriteTest, ARefusedAnswerStopsTheTableWhereItWas)
{
    // Refuses the frame of kind 1 for block 5, which carries the second half of that block's keys.
    emulated.device().refuseKeyTableFrame(1, 5);
    const std::vector<DeviceKeyRecord> rows = test::keyRows(100);
    configuration.keys = KeyTableImage(rows);
    EXPECT_EQ(write({.keys = true}), TransferEnd::Failed);
    dialogs.expectMessages({{Kind::Plain, kTableWriteMessage}});
    EXPECT_EQ(dialogs.takeBeeps(), 0);
    const QList<QByteArray> frames = tableFrames();
    // Blocks 0 to 4 in full, then kinds 0 and 1 of block 5; the refused frame is the last one
    // sent.
    ASSERT_EQ(frames.size(), 5 * 10 + 2);
    EXPECT_EQ(frames.last().left(5), test::bytes({18, 37, 1, 5, 0}));
    // The gauge stays at the last finished block: 400 / 63 gives 6.
    EXPECT_EQ(gauges.Kljucevi, 4 * 100 / 63);
    // Blocks 0 to 4 and the first half of block 5 are in the device, the rest as it was.
    for (int slot = 0; slot < kKeyTableSlots; ++slot) {
        // Five whole blocks and four keys of the next: 5 * 8 + 4 = 44 slots have their new key.
        if (slot < 44) {
            ASSERT_EQ(test::slotRecord(emulated.state(), slot).KeyID, rows[slot].KeyID) << slot;
        } else {
            ASSERT_EQ(test::slotRecord(emulated.state(), slot).KeyID, test::validKey(1000 + slot)) << slot;
        }
    }
    EXPECT_EQ(test::slotRecord(emulated.state(), 39), rows[39]);
    // Slot 40 has its new key but still the old owner, because a block's owners are sent only
    // after all its keys.
    EXPECT_EQ(test::slotRecord(emulated.state(), 40).Owner, "Stari vlasnik");
}

TEST_F(DeviceWriteTest, OnlySettingsRunTheSettingsGaugeWithItsPauses)
{
    configuration.Mode = 2;
    // 12960000 is 0xC5C100 and travels in three bytes, lowest first, as 00 C1 C5; the pause of 10
    // follows in the same way as 0A 00 00.
    configuration.OnTime = 12960000;
    configuration.MinOffTime = 10;
    EXPECT_EQ(write({.settings = true}), TransferEnd::Completed);
    dialogs.expectNoMessages();
    EXPECT_EQ(dialogs.takeBeeps(), 1);
    EXPECT_EQ(shown, (QList<WriteGauges>{{33, 0}, {66, 0}, {100, 0}}));
    EXPECT_EQ(emulated.takePauses(), QList<int>({100, 100, 200}));
    // The length is given because the frame contains zero bytes, the first of which would
    // otherwise end the text.
    EXPECT_EQ(emulated.takeFrames(),
              (QList<QByteArray>{kModelRequest, QByteArray("\x10\x09\x02\x00\xC1\xC5\x0A\x00\x00", 9)}));
    EXPECT_EQ(emulated.state().mode, 2);
    EXPECT_EQ(emulated.state().onTime, 12960000u);
    EXPECT_EQ(emulated.state().minOffTime, 10u);
    EXPECT_TRUE(sameSlots(emulated.state(), before));
}

TEST_F(DeviceWriteTest, SettingsAndKeysTogether)
{
    EXPECT_EQ(write({.settings = true, .keys = true}), TransferEnd::Completed);
    // One beep for each part that was written in full.
    EXPECT_EQ(dialogs.takeBeeps(), 2);
    EXPECT_EQ(gauges, (WriteGauges{100, 100}));
    const QList<QByteArray> frames = emulated.takeFrames();
    ASSERT_EQ(frames.size(), 1 + 1 + 640);
    EXPECT_EQ(frames[1].at(0), 16);
    EXPECT_EQ(emulated.state().onTime, 50u);
}

TEST_F(DeviceWriteTest, CancelBeforeTheFirstWriteWritesNothing)
{
    cancelled = true;
    EXPECT_EQ(write({.settings = true, .keys = true}), TransferEnd::Cancelled);
    dialogs.expectNoMessages();
    EXPECT_EQ(committedCalls, 0);
    EXPECT_EQ(emulated.takeFrames(), QList<QByteArray>{kModelRequest});
    expectNothingWritten();
    EXPECT_EQ(emulated.driver().openPipeCount(), 0);
}

TEST_F(DeviceWriteTest, MissingValuesAndAnotherModelWriteNothing)
{
    const QString mismatch = QStringLiteral("Paznja! Program ocekuje komunikaciju sa uredjajem: \r\r") +
                             QString(22, u' ') + "PELU-10USB\r\ra pronasao uredjaj:\r\r" + QString(22, u' ') +
                             "PELU-20USB\r\r\r\rKomunikacija sa uredjajem je obustavljena!!!\r";
    struct Case
    {
        const char *name;
        std::function<void(ConfigurationToWrite &)> change;
        QList<test::ScriptedDialogs::Message> messages;
        int frames;
    };
    // A missing or empty model is found before the device is asked, so no frame goes out. The
    // other cases are found only after its answer, which makes one frame. In all of them both
    // parts are chosen and neither is written.
    const Case cases[] = {
        {"no configuration",
         [](ConfigurationToWrite &c) { c.DeviceModel.reset(); },
         {{Kind::Error, "Interna greska E070!"}},
         0},
        {"empty model",
         [](ConfigurationToWrite &c) { c.DeviceModel = QString(); },
         {{Kind::Error, "Interna greska E070!"}},
         0},
        {"another model", [](ConfigurationToWrite &c) { c.DeviceModel = "PELU-10USB"; }, {{Kind::Error, mismatch}}, 1},
        {"no mode", [](ConfigurationToWrite &c) { c.Mode.reset(); }, {{Kind::Error, "Interna greska E071!"}}, 1},
        {"no lock-on time",
         [](ConfigurationToWrite &c) { c.OnTime.reset(); },
         {{Kind::Error, "Interna greska E071!"}},
         1},
        {"no pause", [](ConfigurationToWrite &c) { c.MinOffTime.reset(); }, {{Kind::Error, "Interna greska E071!"}}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ConfigurationToWrite original = configuration;
        c.change(configuration);
        EXPECT_EQ(write({.settings = true, .keys = true}), TransferEnd::Failed);
        dialogs.expectMessages(c.messages);
        EXPECT_EQ(emulated.takeFrames().size(), c.frames);
        expectNothingWritten();
        EXPECT_EQ(emulated.driver().openPipeCount(), 0);
        // The cases change the fixture's own configuration; without putting it back, the next case
        // would fail over the value removed by this one.
        configuration = original;
    }
}

TEST_F(DeviceWriteTest, MissingSettingsDoNotMatterWhenOnlyKeysAreWritten)
{
    // Values are required only for the parts chosen: with the settings left out, the missing mode
    // that gives E071 above does not matter.
    configuration.Mode.reset();
    EXPECT_EQ(write({.keys = true}), TransferEnd::Completed);
    dialogs.expectNoMessages();
    EXPECT_EQ(tableFrames().size(), 640);
}

TEST_F(DeviceWriteTest, AFailedSettingsWriteStopsBeforeTheTable)
{
    // Answers are counted from 0, so 0 belongs to the model and 1 to the settings. The settings
    // gauge moves only after a good answer and stays at 0 here, and the first table frame is not
    // sent.
    emulated.driver().faultAnswer(AnswerFault::wrongEcho(0), 1);
    EXPECT_EQ(write({.settings = true, .keys = true}), TransferEnd::Failed);
    dialogs.expectMessages({{Kind::Error, "Error: Wrong ID 0"}});
    EXPECT_EQ(emulated.takeFrames().size(), 2);
    EXPECT_EQ(gauges, WriteGauges{});
}

// The device pulled out at each frame of the table in turn: every time the table-write message, no
// pipe left open, and in the device exactly what the frames before the unplug carried.
TEST_F(DeviceWriteTest, UnpluggedAtEachFrameKeepsExactlyTheFramesSentBefore)
{
    // 300 keys, so the interrupted tables include frames with rows and, from slot 300 on, frames
    // with empty slots.
    configuration.keys = KeyTableImage(test::keyRows(300));
    ASSERT_EQ(write({.keys = true}), TransferEnd::Completed);
    const QList<QByteArray> allFrames = tableFrames();
    ASSERT_EQ(allFrames.size(), 640);
    // The complete write above has beeped once. Taking that beep here makes the 0 at the end speak
    // for the interrupted writes alone.
    dialogs.takeBeeps();

    for (int sent = 0; sent < 640; ++sent) {
        SCOPED_TRACE(sent);
        emulated.device().setState(before);
        // The pass before left the device unplugged, and the model request needs it connected
        // again.
        emulated.driver().plugIn();
        emulated.driver().unplugAfterFrames(1 + sent); // the model, then the table frames
        ASSERT_EQ(write({.keys = true}), TransferEnd::Failed);
        dialogs.expectMessages({{Kind::Plain, "SndRcv: SendDelay Error!"}, {Kind::Plain, kTableWriteMessage}});
        ASSERT_EQ(emulated.driver().openPipeCount(), 0);
        ASSERT_EQ(emulated.link().WritePipe(), UsbDriver::kInvalidHandle);
        ASSERT_EQ(tableFrames(), allFrames.first(sent));

        // A second device model with the same old content is given just the frames that got
        // through. Equal tables show that the break itself neither lost nor changed a slot,
        // including where a block was cut between its keys and owners.
        emulator::DeviceModel reference;
        reference.setState(before);
        for (const QByteArray &frame : allFrames.first(sent))
            reference.answer(reinterpret_cast<const std::uint8_t *>(frame.constData()), int(frame.size()));
        ASSERT_TRUE(sameSlots(emulated.state(), reference.state()));
    }
    EXPECT_EQ(dialogs.takeBeeps(), 0);
}

// What was written reads back slot by slot as the configuration's rows.
TEST_F(DeviceWriteTest, ReadsBackAsWritten)
{
    std::vector<DeviceKeyRecord> rows = test::keyRows(77);
    // Letters outside ASCII, and below an owner of the full 30 characters, have to survive both
    // directions unchanged.
    rows[3].Owner = QString::fromUtf8("Đorđe Šćekić");
    rows[4].Owner = QString(30, u'W');
    configuration.keys = KeyTableImage(rows);
    ASSERT_EQ(write({.settings = true, .keys = true}), TransferEnd::Completed);

    Table keys(QStringLiteral("cdsConfigInDevice"), KeysInDeviceFields());
    keys.createDataSet();
    DeviceReading reading;
    ReadGauges readGauges;
    // A read that is neither watched nor cancelled needs no callbacks, but begin() still has to
    // come first.
    DeviceOperation operation;
    ASSERT_TRUE(operation.begin());
    ASSERT_EQ(ReadDeviceConfiguration(emulated.link(), reading, keys, readGauges, operation), TransferEnd::Completed);
    dialogs.expectNoMessages();
    EXPECT_EQ(reading.mode, 1);
    EXPECT_EQ(reading.onTime, 50);
    EXPECT_EQ(reading.minOffTime, 20);
    // The 435 empty slots are not listed, and the rows were written from slot 0 without gaps, so
    // row and slot numbers agree in the loop below.
    ASSERT_EQ(keys.recordCount(), 77);
    for (int slot = 0; slot < 77; ++slot) {
        const DeviceKeyRecord read{keys.valueAt(slot, 0).toString(),
                                   static_cast<std::uint8_t>(keys.valueAt(slot, 1).toInt()),
                                   keys.valueAt(slot, 2).toString()};
        EXPECT_EQ(read, rows[slot]) << slot;
    }
}
