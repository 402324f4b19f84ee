#include "configurationsource.h"
#include "deviceimagefile.h"
#include "emulateddevice.h"
#include "keytableimage.h"
#include "safewrite.h"
#include "scripteddialogs.h"
#include "snapshotfile.h"
#include "transferkeys.h"
#include "workingfolder.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace pelu;

namespace {

const QDateTime kMoment(QDate(2026, 3, 14), QTime(9, 26, 53));

// A device that another tool filled: keys at places 0 and 300 (group 150 at 300), a key with a wrong
// check byte at 7, an owner left in the blank slot 5, its own settings.
emulator::DeviceState deviceFilledElsewhere()
{
    emulator::DeviceState state;
    state.identification = "Magacin";
    state.mode = 0;
    state.onTime = 7;
    state.minOffTime = 11;
    test::putSlot(state, 0, test::validKey(1), 4, "Prvi");
    test::putSlot(state, 300, test::validKey(2), 150, "Drugi");
    test::putSlot(state, 7, test::keyWithBadCrc(3), 9, "Pogresan");
    state.keyTable[5].owner = "Ostatak";
    state.keyTable[5].group = 3;
    return state;
}

void expectSameDevice(const emulator::DeviceState &after, const emulator::DeviceState &before)
{
    EXPECT_EQ(after.mode, before.mode);
    EXPECT_EQ(after.onTime, before.onTime);
    EXPECT_EQ(after.minOffTime, before.minOffTime);
    for (int slot = 0; slot < kKeyTableSlots; ++slot) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(after.keyTable[slot].key, before.keyTable[slot].key);
        EXPECT_EQ(after.keyTable[slot].group, before.keyTable[slot].group);
        EXPECT_EQ(after.keyTable[slot].owner, before.keyTable[slot].owner);
    }
}

ConfigurationToWrite storeConfiguration()
{
    std::vector<KeyRecord> rows;
    for (const DeviceKeyRecord &key : test::keyRows(3))
        rows.push_back({QStringLiteral("Ulaz"), key.KeyID, int(key.Group), key.Owner});
    return ConfigurationToWriteFrom({.DeviceConfigID = QStringLiteral("Ulaz"),
                                     .Memo = {},
                                     .DeviceModel = QStringLiteral("PELU-20USB"),
                                     .MaxKeys = {},
                                     .Mode = 1,
                                     .OnTime = 50,
                                     .MinOffTime = 20},
                                    rows);
}

class ExactRestoreTest : public ::testing::Test
{
protected:
    test::WorkingFolder folder;
    test::ScriptedDialogs dialogs;
    test::EmulatedDevice emulated;
    DeviceOperation operation;
    QString devicesFolder = DevicesFolder(folder.file(QStringLiteral("Konfiguracije")));

    std::unique_ptr<SafeWrite> safeWrite(ConfigurationToWrite configuration, const QString &source)
    {
        return std::make_unique<SafeWrite>(emulated.link(), operation,
                                           SafeWriteJob{std::move(configuration), {true, true}, source, devicesFolder},
                                           [] { return kMoment; });
    }
    // Writes the store's configuration over the device; returns the snapshot's path.
    QString writeOver(const emulator::DeviceState &device)
    {
        emulated.device().setState(device);
        auto write = safeWrite(storeConfiguration(), QStringLiteral("Ulaz"));
        EXPECT_EQ(write->prepare(), TransferEnd::Completed);
        const QStringList preview = PreviewLines(write->preview());
        EXPECT_TRUE(preview.contains("Uredjaj sada sadrzi kljuceve sa pogresnom kontrolnom cifrom (mesta 8); upis ih "
                                     "brise, a snimak ih cuva."))
            << preview.join(u'\n').toStdString();
        EXPECT_EQ(write->confirm(), TransferEnd::Completed);
        dialogs.takeBeeps();
        return write->snapshotPath();
    }
};

} // namespace

// A write and a restore of its snapshot leave the device as it was, slot by slot and byte by byte:
// places, gaps, a group above 99, a key with a wrong check byte and an owner left in a blank slot.
TEST_F(ExactRestoreTest, ARestoreGivesTheDeviceBackFieldByField)
{
    const emulator::DeviceState before = deviceFilledElsewhere();
    const QString snapshot = writeOver(before);
    EXPECT_TRUE(QFileInfo::exists(DeviceImagePathBeside(snapshot)));

    const FileConfiguration file = ReadSnapshotToRestore(snapshot);
    EXPECT_TRUE(file.packedNote.isEmpty());
    EXPECT_TRUE(file.configuration.keys.exact());
    auto restore = safeWrite(file.configuration, QFileInfo(snapshot).fileName());
    ASSERT_EQ(restore->prepare(), TransferEnd::Completed);
    EXPECT_TRUE(PreviewLines(restore->preview())
                    .contains("Mesta 8: kljucevi sa pogresnom kontrolnom cifrom vracaju se kakvi su bili."));
    ASSERT_EQ(restore->confirm(), TransferEnd::Completed);
    dialogs.expectNoMessages();
    dialogs.takeBeeps();
    EXPECT_EQ(restore->result().text(), "provereno");
    expectSameDevice(emulated.state(), before);
}

// A device that lost what a read lists otherwise (a group above 99 became 0) or not at all (an owner
// left in a blank slot went) gets it back, and the preview shows both instead of "nothing will change".
TEST_F(ExactRestoreTest, APreviewNamesSlotsThatDifferOnlyInTheirBytes)
{
    const emulator::DeviceState before = deviceFilledElsewhere();
    const QString snapshot = writeOver(before);
    emulated.device().setState(before);
    emulated.state().keyTable[300].group = 0;
    emulated.state().keyTable[5].owner.clear();
    emulated.state().keyTable[5].group = 0;
    auto restore = safeWrite(ReadSnapshotToRestore(snapshot).configuration, QFileInfo(snapshot).fileName());
    ASSERT_EQ(restore->prepare(), TransferEnd::Completed);
    const WritePreview &preview = restore->preview();
    EXPECT_EQ(preview.bytesOnlySlots, std::vector<int>{5});
    EXPECT_TRUE(PreviewNotes(preview).contains("Mesta 6 dobijaju nazad svoje bajtove (duzina vlasnika, ostatak u "
                                               "praznom mestu), iako u listi izgledaju isto."));
    ASSERT_EQ(preview.changed.size(), 1u) << "the group as the device holds it";
    EXPECT_EQ(preview.changed[0].slot, 300);
    EXPECT_EQ(preview.changed[0].before.Group, 0);
    EXPECT_EQ(preview.changed[0].after.Group, 150);
    ASSERT_EQ(restore->confirm(), TransferEnd::Completed);
    dialogs.takeBeeps();
    expectSameDevice(emulated.state(), before);
}

// The read-back of a restore is compared with the image byte for byte: a slot the device keeps
// otherwise is named.
TEST_F(ExactRestoreTest, TheReadBackOfARestoreIsComparedWithTheImage)
{
    const QString snapshot = writeOver(deviceFilledElsewhere());
    emulated.device().alterOwnerWrite(300);
    auto restore = safeWrite(ReadSnapshotToRestore(snapshot).configuration, QFileInfo(snapshot).fileName());
    ASSERT_EQ(restore->prepare(), TransferEnd::Completed);
    EXPECT_EQ(restore->confirm(), TransferEnd::Failed);
    dialogs.takeMessages();
    dialogs.takeBeeps();
    EXPECT_EQ(restore->check().differingSlots, std::vector<int>{300});
    EXPECT_EQ(restore->result().kind, WriteResult::Differs);
}

// Without a readable image a snapshot goes back as its configuration, packed from slot 1, and says so.
TEST_F(ExactRestoreTest, ASnapshotWithoutAReadableImageIsPackedAndSaysSo)
{
    const QString snapshot = writeOver(deviceFilledElsewhere());
    const QString image = DeviceImagePathBeside(snapshot);
    QFile file(image);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    const QString damaged = "Slika uredjaja je ostecena: " + image + ".\r" + PackedFromFirstSlotText();
    struct Case
    {
        const char *name;
        std::optional<QByteArray> content; // nothing: no image
        QString note;
    };
    const Case cases[] = {
        {"no image", std::nullopt, PackedFromFirstSlotText()},
        {"a changed byte", QByteArray(bytes).replace("mesto 300 01", "mesto 300 02"), damaged},
        {"cut short", bytes.left(bytes.size() / 2), damaged},
        {"no check sum", bytes.left(bytes.lastIndexOf("kontrolni-zbir")), damaged},
        {"another version", QByteArray(bytes).replace("verzija 1\n", "verzija 2\n"), damaged},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(image);
        if (c.content) {
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(*c.content);
            file.close();
        }
        const FileConfiguration restore = ReadSnapshotToRestore(snapshot);
        EXPECT_EQ(restore.packedNote, c.note);
        EXPECT_FALSE(restore.configuration.keys.exact());
        EXPECT_EQ(restore.configuration.keys.rows().size(), 3u)
            << "the keys of the configuration file, places 1, 8 and 301";
    }
}

// The image keeps what no configuration can: an owner's length byte past 30, bytes after the owner,
// a group above 99, a key with any bytes; read back it is the same, and the restore's frames carry
// the entry byte for byte.
TEST_F(ExactRestoreTest, AnImageKeepsEverySlotByteForByte)
{
    DeviceReading reading;
    reading.model = QStringLiteral("PELU-20USB");
    reading.maxKeys = kKeyTableSlots;
    reading.identification = QStringLiteral("Ulaz\t2 %");
    reading.mode = 255;
    reading.onTime = 0xFFFFFF;
    reading.slotBytes.resize(kKeyTableSlots);
    KeySlotBytes &odd = reading.slotBytes[300];
    odd.key = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
    for (int i = 0; i < kOwnerEntrySize; ++i)
        odd.entry[std::size_t(i)] = std::uint8_t(0xA0 + i);
    odd.entry[0] = 31;
    odd.entry[kOwnerEntrySize - 1] = 150;
    const QString path = folder.file(QStringLiteral("uredjaj.slika"));
    ASSERT_TRUE(SaveDeviceImage(path, reading).isEmpty());
    const DeviceReading back = LoadDeviceImage(path);
    EXPECT_EQ(back.slotBytes, reading.slotBytes);
    EXPECT_EQ(back.identification, reading.identification);
    EXPECT_EQ(back.onTime, reading.onTime);
    EXPECT_EQ(back.keySlots[300], KeyRecordOf(odd)) << "listed as a read lists it";

    const KeyTableImage image = KeyTableImage::exactly(back.slotBytes);
    const auto frames = image.blockFrames(300 / kSlotsPerBlock);
    ASSERT_TRUE(frames);
    // Slot 300 is the first of pair 150, the fifth slot of block 37: its owner frame is the block's seventh.
    const Frame &owner = (*frames)[2 + 2 * 2];
    EXPECT_TRUE(std::equal(odd.entry.begin(), odd.entry.end(), owner.begin() + 5));
    EXPECT_TRUE(std::equal(odd.key.begin(), odd.key.end(), (*frames)[1].begin() + 5));
}
