/*
 * Writes reports as PDF files and reads them back with the poppler tools, so the finished pages
 * are judged and not the drawing calls. Most tests go from a ConfigurationReportSource through
 * ConfigurationReport and WriteReportPdf; the shrinking test builds a ReportDocument itself to
 * control one text's room. Word boxes come back in points and are turned into millimetres, the
 * unit of the layout, and regionOf then tells which frame or column a word must stay in. The last
 * two tests cover a file that cannot be written and the list of temporaries.
 */
#include "atomicfile.h"
#include "commanderror.h"
#include "configurationreport.h"
#include "qstringprinter.h"
#include "reportpainter.h"
#include "reportrun.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

namespace pelu::test {
namespace {

// A PDF point is 1/72 inch and an inch is 25.4 mm, so a millimetre is about 2.83 points and A4's
// 210 mm are about 595.
constexpr double PointsPerMillimetre = 72 / 25.4;

// The output of a poppler tool run on the file.
QString popplerOutput(const QString &tool, const QStringList &arguments)
{
    QProcess process;
    process.start(tool, arguments);
    // False when the tool cannot be started as well as when it takes longer than 20 seconds.
    EXPECT_TRUE(process.waitForFinished(20000)) << tool.toStdString() << " (poppler-utils) did not run";
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

ConfigurationReportSource sampleReport(int keyCount)
{
    // Times are in tenths of a second: an OnTime of 3 prints as 0:00:00.300, and a MinOffTime of
    // 864000 is 24 * 60 * 60 * 10, one whole day.
    ConfigurationReportSource source{{.DeviceConfigID = QString::fromUtf8("Magacin Čačak"),
                                      .Memo = QString::fromUtf8("Ulaz iz dvorišta\r\nključ kod čuvara"),
                                      .DeviceModel = "PELU-20USB",
                                      .MaxKeys = 512,
                                      .Mode = 0,
                                      .OnTime = 3,
                                      .MinOffTime = 864000},
                                     {},
                                     "12:34:56   31.01.2024",
                                     "H:mm:ss"};
    const QStringList owners = QString::fromUtf8("Đorđe Šćepanović|Žarko Ćirić|Ana Petrović").split('|');
    // Counting from 1 makes the number in the identifier equal the row number: key 1 is
    // F6-000000000001-01. Owners rotate by n % 3, so key 1 gets the second name and key 3 the
    // first.
    for (int n = 1; n <= keyCount; ++n)
        source.keys.push_back({.DeviceConfigID = source.configuration.DeviceConfigID,
                               .KeyID = QStringLiteral("F6-%1-01").arg(n, 12, 10, QLatin1Char('0')),
                               .Group = n % 100,
                               .Owner = owners.at(n % owners.size())});
    return source;
}

// Where a word starts on a page, in millimetres from the left edge, as pdftotext finds it.
std::optional<double> wordLeftMillimetres(const QString &boxes, const QString &word)
{
    // The word is escaped because texts such as "R.Br." hold dots, and it must fill the whole
    // element, so "1." does not find "11.". The first match on the page counts.
    const QRegularExpression box(QStringLiteral("<word xMin=\"([0-9.]+)\"[^>]*>") + QRegularExpression::escape(word) +
                                 QStringLiteral("</word>"));
    const QRegularExpressionMatch match = box.match(boxes);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toDouble() / PointsPerMillimetre;
}

TEST(ReportPdf, ALongNameOrDescriptionLineEndsBeforeTheSettingsColumn)
{
    ConfigurationReportSource source = sampleReport(0);
    source.configuration.DeviceConfigID = QString(32, QLatin1Char('W'));
    // The last word is a marker: wherever the line is cut, KRAJOPISA is lost first.
    source.configuration.Memo =
        QStringLiteral("Ulaz sa dvorisne strane zgrade, pored garaze; kljucevi za dostavljace i "
                       "domara, vazi do kraja godine i posle toga KRAJOPISA");
    QTemporaryDir folder;
    const QString file = folder.filePath("izvestaj.pdf");
    WriteReportPdf(ConfigurationReport(source), "Magacin", file);

    const QString boxes = popplerOutput("pdftotext", {"-bbox", file, "-"});
    EXPECT_FALSE(boxes.contains("KRAJOPISA"));
    EXPECT_TRUE(boxes.contains(QString::fromUtf8("…"))) << "a cut text ends in an ellipsis";
    const QRegularExpression word(QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"[0-9.]+\" xMax=\"([0-9.]+)\""
                                                 "[^>]*>([^<]*)</word>"));
    for (const QRegularExpressionMatch &match : word.globalMatch(boxes)) {
        const double left = match.captured(1).toDouble() / PointsPerMillimetre;
        const double right = match.captured(2).toDouble() / PointsPerMillimetre;
        // This range leaves out the labels at the left edge and the settings at the right. The
        // title, at 85, falls into it too and meets the same limit.
        if (left >= 40 && left < 130) { // the settings labels start at 133
            EXPECT_LT(right, 133) << match.captured(3).toStdString();
        }
    }
}

struct WordBox
{
    QString text;
    QRectF millimetres;
};

// Every word of the first page with its box, as pdftotext finds it.
QList<WordBox> firstPageWords(const QString &file)
{
    const QString boxes = popplerOutput("pdftotext", {"-f", "1", "-l", "1", "-bbox", file, "-"});
    const QRegularExpression word(QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" "
                                                 "yMax=\"([0-9.]+)\">([^<]*)</word>"));
    QList<WordBox> words;
    for (const QRegularExpressionMatch &match : word.globalMatch(boxes)) {
        // Groups 1 to 4 are the left, top, right and bottom edges and group 5 is the text. Y grows
        // downwards, as in QRectF, so yMin is the top.
        const auto mm = [&](int n) { return match.captured(n).toDouble() / PointsPerMillimetre; };
        words.append({match.captured(5), QRectF(QPointF(mm(1), mm(2)), QPointF(mm(3), mm(4)))});
    }
    return words;
}

// The frame or column a word stands in, found from where it starts: its right and lower edges.
QRectF regionOf(const QRectF &word)
{
    const double top = word.top();
    if (top < 25)
        return QRectF(QPointF(15, 15), QPointF(195, 25)); // the title bar
    // The frames end at 50, but words starting as low as 55 are still assigned to them. A
    // description line that slips to 52 is therefore measured against 50 and fails, instead of
    // passing as part of the table.
    if (top < 55) {
        // The name and description, the settings' labels, their values.
        // (A text starts at its X or a hair before it.)
        if (word.left() < 132.5)
            return QRectF(QPointF(15, 28), QPointF(133, 50));
        if (word.left() < 164.5)
            return QRectF(QPointF(133, 28), QPointF(165, 50));
        return QRectF(QPointF(165, 28), QPointF(195, 50));
    }
    // A key table row, 5 mm high from Y 60, and its column between the rules.
    const double rowTop = 60 + 5 * std::floor((top - 60) / 5);
    // Rounding down, not towards zero, also places words just above Y 60: a top of 57 gives 60 + 5
    // * -1 = 55, the row from 55 to 60. A top of 67 gives the row from 65 to 70.
    double left = 15;
    double right = 195;
    // The last rule left of the word becomes the left edge and the next one the right. A word at
    // 72 passes 25 and 70 and stops at 90, so its column is 70 to 90; one past 90 keeps the right
    // edge of 195.
    for (double rule : {25.0, 70.0, 90.0}) {
        if (word.left() < rule - 0.5) {
            right = rule;
            break;
        }
        left = rule;
    }
    return QRectF(QPointF(left, rowTop), QPointF(right, rowTop + 5));
}

TEST(ReportPdf, EveryTextStaysInsideItsFrameAndColumnForTheLongestValuesTheStoreHolds)
{
    const QString wide32(32, QLatin1Char('W'));
    // The largest 32-bit signed number as MinOffTime is 2485 days and 443647 tenths of a second,
    // which is the 12:19:24.700 looked for below. The OnTime of exactly 15 days gives "15dana" and
    // a time of zero.
    ConfigurationReportSource source{{.DeviceConfigID = wide32,
                                      .Memo = QStringList(4, wide32).join("\r\n"),
                                      .DeviceModel = QString(16, QLatin1Char('W')),
                                      .MaxKeys = 65535,
                                      .Mode = 2,
                                      .OnTime = 15 * 864000,
                                      .MinOffTime = 2147483647},
                                     {},
                                     "23:59:59   Wed, 31.12.2026",
                                     "HH:mm:ss"};
    for (int n = 0; n < 3; ++n)
        source.keys.push_back({.DeviceConfigID = wide32,
                               .KeyID = QString(18, QLatin1Char('W')),
                               .Group = 65535,
                               .Owner = QString(30, QLatin1Char('W'))});
    QTemporaryDir folder;
    const QString file = folder.filePath("izvestaj.pdf");
    WriteReportPdf(ConfigurationReport(source), "Sirok", file);

    const QList<WordBox> words = firstPageWords(file);
    // Without this, an empty page would pass, as the loop below would have nothing to check.
    ASSERT_GT(words.size(), 30);
    constexpr double tolerance = 0.05;
    for (const WordBox &word : words) {
        // The word's left edge chose the region, so only the other three edges can show an
        // overflow.
        const QRectF region = regionOf(word.millimetres);
        const QRectF box = word.millimetres;
        EXPECT_LE(box.right(), region.right() + tolerance) << word.text.toStdString() << " at X " << box.left();
        EXPECT_GE(box.top(), region.top() - tolerance) << word.text.toStdString() << " at Y " << box.top();
        EXPECT_LE(box.bottom(), region.bottom() + tolerance) << word.text.toStdString() << " at Y " << box.top();
    }
    // What is set smaller still reads whole.
    QStringList texts;
    for (const WordBox &word : words)
        texts << word.text;
    // The two runs of W are the 16-letter model and the 18-letter key identifier. The longer name,
    // description and owner are not asked for whole here.
    for (const char *whole :
         {"15dana", "00:00:00.000", "12:19:24.700", "31.12.2026", "WWWWWWWWWWWWWWWW", "WWWWWWWWWWWWWWWWWW"})
        EXPECT_TRUE(texts.contains(QString::fromLatin1(whole))) << whole << " in " << texts.join(' ').toStdString();
}

// A text that is to shrink into its room is set at the size that fits it, not at the smallest size.
TEST(ReportPdf, AShrunkTextIsSetAtTheSizeThatFits)
{
    const QString text = QStringLiteral("WWWWWWWWWW");
    const ReportFont font{QStringLiteral("Arial"), 10};
    QTemporaryDir folder;
    const QString file = folder.filePath("uzak.pdf");
    // The words of a page with the text at its own size, then with the text in that room.
    const auto wordsWithRoom = [&](double room) {
        // The first text has no room set and serves as the measure; the second, lower on the page,
        // is the one under test, so they come back as words 0 and 1.
        ReportDocument report;
        report.pages.push_back(
            {{ReportText{{20, 30}, text, font}, ReportText{{20, 60}, text, font, room, ReportText::Fit::Shrink}}});
        QFile pdf(file);
        EXPECT_TRUE(pdf.open(QIODevice::WriteOnly | QIODevice::Truncate));
        pdf.write(reportPdf(report, QStringLiteral("Uzak")).value_or(QByteArray()));
        // QFile buffers its writes, so the file is closed before pdftotext opens it.
        pdf.close();
        return firstPageWords(file);
    };
    const double natural = wordsWithRoom(0).value(0).millimetres.width();
    // value(0) gives a width of zero when no word was found, and the limits below would then mean
    // nothing.
    ASSERT_GT(natural, 10);
    const QList<WordBox> words = wordsWithRoom(natural * 0.8);
    ASSERT_EQ(words.size(), 2);
    EXPECT_EQ(words[1].text, text) << "shrunk, not cut";
    const double shrunk = words[1].millimetres.width();
    EXPECT_LE(shrunk, natural * 0.8 + 0.05);
    // Width grows in step with the font size, so 80 % of the room calls for about 8 of the 10
    // points. A text set below 7 points fits too, but is smaller than it needs to be and fails.
    EXPECT_GT(shrunk, natural * 0.7) << "set at " << shrunk / natural * 10 << " pt";
}

TEST(ReportPdf, A512KeyReportIsTenA4PagesOfSearchableText)
{
    QTemporaryDir folder;
    const QString file = folder.filePath("izvestaj.pdf");
    WriteReportPdf(ConfigurationReport(sampleReport(512)), "Magacin", file);

    const QString info = popplerOutput("pdfinfo", {file});
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+10\\n"))) << info.toStdString();
    // A4 is 595.28 by 841.89 points; the pattern also takes the values rounded up.
    EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+59[56][0-9.]* x 84[12][0-9.]* pts \\(A4\\)")))
        << info.toStdString();

    const QString firstPage = popplerOutput("pdftotext", {"-f", "1", "-l", "1", "-layout", file, "-"});
    for (const char *text : {"IZVESTAJ", "Konfiguracija:", "Magacin Čačak", "Ulaz iz dvorišta", "ključ kod čuvara",
                             "Max. kljuceva:", "ukljuci/iskljuci", "0:00:00.300", "1dan i 0:00:00.000",
                             "Vlasnik kljuca", "Đorđe Šćepanović", "Žarko Ćirić", "43.", "12:34:56", "31.01.2024"})
        EXPECT_TRUE(firstPage.contains(QString::fromUtf8(text))) << text;
    // The first page holds 43 rows below the title and settings, which leaves 469 keys for the
    // other nine pages.
    EXPECT_FALSE(firstPage.contains("44.")) << "row 44 starts page 2";
    const QString lastPage = popplerOutput("pdftotext", {"-f", "10", "-l", "10", file, "-"});
    EXPECT_TRUE(lastPage.contains("512.")) << lastPage.toStdString();
    EXPECT_FALSE(lastPage.contains("IZVESTAJ"));

    // Texts start at their millimetre positions.
    const QString boxes = popplerOutput("pdftotext", {"-f", "1", "-l", "1", "-bbox", file, "-"});
    // Left edges in millimetres. The table's texts stand 1 or 2 mm inside their columns: the row
    // number at 16 in the column from 15, the identifier at 27 from 25, the group at 72 from 70.
    const struct
    {
        const char *word;
        double left;
    } positions[] = {{"IZVESTAJ", 85}, {"Konfiguracija:", 15}, {"Model:", 133}, {"PELU-20USB", 165},
                     {"R.Br.", 16},    {"Grupa", 72},          {"1.", 16},      {"F6-000000000001-01", 27}};
    for (const auto &p : positions) {
        const std::optional<double> left = wordLeftMillimetres(boxes, QString::fromUtf8(p.word));
        ASSERT_TRUE(left.has_value()) << p.word;
        EXPECT_NEAR(*left, p.left, 0.6) << p.word;
    }

    // Arial's metrics: Arial itself or Liberation Sans, regular and bold.
    const QString fonts = popplerOutput("pdffonts", {file});
    EXPECT_TRUE(fonts.contains(QRegularExpression("(Arial|LiberationSans)-Bold"))) << fonts.toStdString();
    // No hyphen may come between the family name and the next white space, so a bold font alone
    // does not satisfy this.
    EXPECT_TRUE(fonts.contains(QRegularExpression("(Arial|LiberationSans)[^-\\s]*\\s"))) << fonts.toStdString();
}

TEST(ReportPdf, AFileThatCannotBeWrittenIsAnErrorAndLeavesNoFile)
{
    QTemporaryDir folder;
    // The subfolder does not exist, so no file can be created in it.
    const QString file = folder.filePath("nema/izvestaj.pdf");
    try {
        WriteReportPdf(ConfigurationReport(sampleReport(1)), "Magacin", file);
        ADD_FAILURE() << "no error";
    } catch (const CommandError &error) {
        // The message is compared up to the carriage return after the path; the text that follows
        // is left open.
        EXPECT_TRUE(error.message().startsWith("Neuspelo snimanje izvestaja: " + file + "\r"))
            << error.message().toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(file));
}

// So that a start after a kill in the middle of the write can remove it, the PDF's temporary is listed
// while it exists; the list is empty again once the file is written.
TEST(ReportPdf, ItsTemporaryIsListedWhileItIsWritten)
{
    QTemporaryDir folder;
    const QString file = folder.filePath("izvestaj.pdf");
    const QString listFile = folder.filePath(".unfinished-writes");
    TemporaryList list(listFile);
    QByteArray listedDuringTheWrite;
    // The hook is called at each step of the write, and returning 0 lets the step go on. Reading
    // the list at the Write step catches it while the temporary exists.
    const WriteStepHook previous = setWriteStepHook([&](WriteStep step) {
        QFile listed(listFile);
        if (step == WriteStep::Write && listed.open(QIODevice::ReadOnly))
            listedDuringTheWrite = listed.readAll();
        return 0;
    });
    WriteReportPdf(ConfigurationReport(sampleReport(1)), "Magacin", file, &list);
    // The hook refers to locals of this test, so it must not stay installed for later writes.
    setWriteStepHook(previous);
    // The list holds the full path in the file system's encoding. Only the part before the
    // temporary's varying ending can be compared.
    EXPECT_TRUE(listedDuringTheWrite.startsWith(QFile::encodeName(file + ".saving-")))
        << listedDuringTheWrite.constData();
    // An empty list means that the list file itself is gone, not that it has no lines.
    EXPECT_FALSE(QFileInfo::exists(listFile));
    EXPECT_TRUE(QFileInfo(file).size() > 0);
}

} // namespace
} // namespace pelu::test
