#include "transferkeys.h"
#include "workingfolder.h"
#include "writehistory.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace pelu;

namespace {

WriteHistoryEntry entry(int minute, WriteResult result)
{
    // The minute marks the entry in three fields: 5 gives the time 09:05:00, the source
    // "Konfiguracija 5" and a snapshot name ending in 09-05-00.puc. The tab in the identification
    // is also the separator between fields of a line, so each entry tries to split its own line.
    return {QDateTime(QDate(2026, 3, 14), QTime(9, minute, 0)),
            QStringLiteral("Ulaz\tsa tabom"),
            QStringLiteral("PELU-20USB"),
            QStringLiteral("1.5"),
            QStringLiteral("Konfiguracija %1").arg(minute),
            QStringLiteral("podesavanja i kljucevi"),
            QStringLiteral("Uredjaj_Ulaz_2026-03-14_09-%1-00.puc").arg(minute, 2, 10, QLatin1Char('0')),
            result,
            QStringLiteral("a1"),
            QStringLiteral("b2")};
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads the same as an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

} // namespace

TEST(WriteHistoryTest, LinesReadBackAsWritten)
{
    test::WorkingFolder folder;
    const QString path = WriteHistoryPath(folder.file(QStringLiteral("Konfiguracije/Uredjaji")));
    EXPECT_TRUE(ReadWriteHistory(path).entries.empty()) << "no file is an empty history";
    const WriteResult results[] = {{WriteResult::Verified},          {WriteResult::Written},
                                   {WriteResult::Differs},           {WriteResult::Unverified},
                                   {WriteResult::FailedAtFrame, 37}, {WriteResult::FailedBefore},
                                   {WriteResult::Cancelled}};
    std::vector<WriteHistoryEntry> written;
    for (const WriteResult &result : results) {
        // The count so far serves as the minute, so the seven entries get minutes 0 to 6 and a
        // swapped order would show.
        written.push_back(entry(int(written.size()), result));
        ASSERT_EQ(AppendWriteHistory(path, written.back()), QString());
    }
    const WriteHistory history = ReadWriteHistory(path);
    EXPECT_EQ(history.damagedLines, 0);
    ASSERT_EQ(history.entries.size(), written.size());
    for (std::size_t i = 0; i < written.size(); ++i) {
        WriteHistoryEntry expected = written[i];
        expected.identification = QStringLiteral("Ulaz sa tabom"); // one line, one field
        EXPECT_EQ(history.entries[i], expected) << i;
    }
}

// A history cut short, edited by hand or not UTF-8 shows every line that can still be read, counts the
// rest, and a new line keeps the old bytes as they were.
TEST(WriteHistoryTest, ADamagedHistoryShowsWhatCanBeRead)
{
    test::WorkingFolder folder;
    const QString path = WriteHistoryPath(folder.path());
    ASSERT_EQ(AppendWriteHistory(path, entry(1, {WriteResult::Verified})), QString());
    ASSERT_EQ(AppendWriteHistory(path, entry(2, {WriteResult::Cancelled})), QString());
    QByteArray bytes = contentOf(path);
    const QByteArray damage = "2026-13-40 99:00:00\tx\tx\tx\tx\tx\tx\tprovereno\t\t\n" // no such moment
                              "\xff\xfe not text\n"
                              "2026-03-14 09:05:00\tx\tx\tx\tx\tx\tx\tnije ishod\t\t\n" // no such result
                              "2026-03-14 09:06:00\tUlaz\tPELU";                        // cut short
    // The three whole damaged lines go in right after the entry of minute 1, and the cut-short one
    // goes at the very end without a newline. The reader therefore has to carry on past damage to
    // reach the entry of minute 2.
    bytes.insert(bytes.indexOf('\n', bytes.indexOf("09:01")) + 1, damage.left(damage.lastIndexOf('\n') + 1));
    bytes += damage.mid(damage.lastIndexOf('\n') + 1);
    writeBytes(path, bytes);

    WriteHistory history = ReadWriteHistory(path);
    EXPECT_EQ(history.damagedLines, 4);
    ASSERT_EQ(history.entries.size(), 2u);
    EXPECT_EQ(history.entries[0].source, "Konfiguracija 1");
    EXPECT_EQ(history.entries[1].source, "Konfiguracija 2");

    ASSERT_EQ(AppendWriteHistory(path, entry(3, {WriteResult::Verified})), QString());
    EXPECT_TRUE(contentOf(path).startsWith(bytes)) << "the damaged bytes are kept";
    history = ReadWriteHistory(path);
    // Still four damaged lines and now three entries: the new line was not joined to the cut-short
    // one, which had no newline of its own.
    EXPECT_EQ(history.damagedLines, 4);
    ASSERT_EQ(history.entries.size(), 3u);
    EXPECT_EQ(history.entries[2].source, "Konfiguracija 3");
}

TEST(WriteHistoryTest, ResultTextsOnlyOfTheirOwnForm)
{
    for (const char *text : {"", "neuspelo na okviru 0", "neuspelo na okviru -3", "neuspelo na okviru x", "Provereno"})
        EXPECT_EQ(WriteResult::fromText(QString::fromLatin1(text)), std::nullopt) << text;
    // 640 is the number of frames that a whole key table takes in the write window tests, so a
    // failure at the last one must be readable too.
    EXPECT_EQ(WriteResult::fromText(QStringLiteral("neuspelo na okviru 640")),
              (WriteResult{WriteResult::FailedAtFrame, 640}));
}

// Rows whose texts the device does not keep as they are, beside rows it keeps, each with the slot a
// read of the device lists after the write: case, code page, cut to 30, group above 99, blank slots.
struct SlotCase
{
    DeviceKeyRecord row;
    DeviceKeyRecord asRead;
};

const QString kSerbian = QStringView(u"\u0110or\u0111e \u0160\u0107epanovi\u0107").toString();
const QString kControls = QStringView(u"ta\tb\0c\u00C4\u00A0\u0081", 9).toString();
const QString kBlank = kEmptySlotKey.toString();

const std::vector<SlotCase> kSlotCases{
    {{test::validKey(1), 5, "Petar Petrovic"}, {test::validKey(1), 5, "Petar Petrovic"}},
    {{test::validKey(2).toLower(), 0, kSerbian}, {test::validKey(2), 0, kSerbian}},
    {{test::validKey(3), 99, QString()}, {test::validKey(3), 99, QString()}},
    {{test::validKey(4), 100, ""}, {test::validKey(4), 0, QString()}},
    {{test::validKey(5), 255, QStringView(u"\u03A9mega \U0001F600").toString()}, {test::validKey(5), 0, "?mega ?"}},
    {{test::validKey(6), 7, QString(30, u'x')}, {test::validKey(6), 7, QString(30, u'x')}},
    {{test::validKey(7), 7, QString(29, u'x') + QChar(u'\u0107') + u'y'},
     {test::validKey(7), 7, QString(29, u'x') + QChar(u'\u0107')}},
    {{test::validKey(8), 1, QString(40, u'\u010D')}, {test::validKey(8), 1, QString(30, u'\u010D')}},
    {{test::validKey(9), 2, kControls}, {test::validKey(9), 2, kControls}},
    {{test::keyWithBadCrc(10), 4, "Pogresna cifra"}, {test::keyWithBadCrc(10), 4, "Pogresna cifra"}},
    {{kBlank, 3, "U praznom mestu"}, {kBlank, 0, QString()}},
    {{kBlank.toLower(), 3, "Malim slovima"}, {kBlank, 0, QString()}},
    {{"nije kljuc", 3, "Nevazeci"}, {kBlank, 0, QString()}},
    {{"", 3, ""}, {kBlank, 0, QString()}},
};

TEST(WriteDigestTest, AKeyTableIsFingerprintedAsTheDeviceListsItsSlots)
{
    std::vector<DeviceKeyRecord> rows;
    for (const SlotCase &slotCase : kSlotCases)
        rows.push_back(slotCase.row);
    const ConfigurationToWrite configuration{QStringLiteral("PELU-20USB"), 1, 50, 20, KeyTableImage(rows), {}};
    for (std::size_t slot = 0; slot < kSlotCases.size(); ++slot)
        EXPECT_EQ(configuration.keys.slotAsRead(int(slot)), kSlotCases[slot].asRead) << slot;
    EXPECT_EQ(configuration.keys.slotAsRead(int(kSlotCases.size())), (DeviceKeyRecord{kBlank, 0, QString()}));
    // A group above 99 is listed as 0, but the device holds its byte.
    EXPECT_EQ(configuration.keys.slotAsHeld(3).Group, 100);
    EXPECT_EQ(configuration.keys.slotAsHeld(4).Group, 255);

    // The fingerprints the history of earlier writes holds for these rows.
    const WriteDigests digests = DigestsOfWrite(configuration, {true, true});
    EXPECT_EQ(digests.settings.toStdString(), "0eb40dae3b0f469ad3f1ff48e7515f00");
    EXPECT_EQ(digests.keys.toStdString(), "16c0e74391e644252b6c02745859e414");
    EXPECT_EQ(DigestsOfWrite(ConfigurationToWrite{}, {true, true}).keys.toStdString(),
              "f60f105c106a816bd6acc3010216fa03");
}
