/*
 * Checks that the write history survives a round trip through its file and that damage to the file
 * costs only the damaged lines. Entries are appended one at a time and read back together with a
 * count of the lines that could not be read. An empty string from AppendWriteHistory means
 * success. The file tests each work in a folder of their own, and the last test checks the result
 * texts without a file.
 */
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
