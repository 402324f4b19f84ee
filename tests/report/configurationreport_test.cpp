/*
 * Checks the configuration report by its drawing operations, without painting it, and the text
 * form of durations. source() makes the input, ConfigurationReport() turns it into pages, and
 * described() writes each operation as one line, so that a page can be compared with a list of
 * strings. The comparison covers the order of the operations too, and the paging test picks rows
 * by index. keyRow() builds the lines expected for a key and must use the same texts as source().
 */
#include "configurationreport.h"
#include "qstringprinter.h"
#include "reportduration.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace pelu::test {
namespace {

const ReportFont kTitle{"Arial", 24, true};
const ReportFont kText{"Arial", 9, false};

// The operations of a page in a compact form: "text x y <text>" (with " bold 24" for another font
// than Arial 9), "rect x1 y1 x2 y2 <fill>", "line x1 y1 x2 y2".
QStringList described(const ReportPage &page)
{
    QStringList lines;
    for (const ReportOperation &operation : page.operations) {
        if (const auto *text = std::get_if<ReportText>(&operation)) {
            // An empty text leaves the line with a trailing space, as in "text 40 32 ", which the
            // test of empty fields looks for. The text is put in last, so a percent sign in it is
            // not taken for a place marker.
            QString line = QStringLiteral("text %1 %2 %3").arg(text->at.x()).arg(text->at.y()).arg(text->text);
            if (text->font != kText) {
                EXPECT_EQ(text->font, kTitle) << text->text.toStdString();
                line += QStringLiteral(" bold 24");
            }
            lines << line;
        } else if (const auto *rectangle = std::get_if<ReportRectangle>(&operation)) {
            // The fill is written as six hexadecimal digits, so a key row ends in ffffff and the
            // bars of the headings in eeeeee; the paging test counts the key rows by that ending.
            lines << QStringLiteral("rect %1 %2 %3 %4 %5")
                         .arg(rectangle->topLeft.x())
                         .arg(rectangle->topLeft.y())
                         .arg(rectangle->bottomRight.x())
                         .arg(rectangle->bottomRight.y())
                         .arg(rectangle->fill, 6, 16, QLatin1Char('0'));
        } else {
            const auto &line = std::get<ReportLine>(operation);
            lines << QStringLiteral("line %1 %2 %3 %4")
                         .arg(line.from.x())
                         .arg(line.from.y())
                         .arg(line.to.x())
                         .arg(line.to.y());
        }
    }
    return lines;
}

QStringList textsOf(const ReportPage &page)
{
    return described(page).filter(QRegularExpression("^text "));
}

ConfigurationReportSource source(int keyCount, ConfigurationRecord configuration = {})
{
    ConfigurationReportSource result{configuration, {}, "12:34:56   31.01.2024", "H:mm:ss"};
    // Key 44 becomes F6-000000000044-01 in group 44 with the owner Vlasnik 44. Group numbers wrap
    // at 100, so key 512 is in group 12.
    for (int n = 1; n <= keyCount; ++n)
        result.keys.push_back({.DeviceConfigID = configuration.DeviceConfigID,
                               .KeyID = QStringLiteral("F6-%1-01").arg(n, 12, 10, QLatin1Char('0')),
                               .Group = n % 100,
                               .Owner = QStringLiteral("Vlasnik %1").arg(n)});
    return result;
}

// Times are in tenths of a second: 655 is 65.5 seconds, printed as 0:01:05.500, and 864000 is
// 86400 seconds, exactly one day. The memo has two lines, so the second must be printed one step
// lower, at 40 instead of 36.
const ConfigurationRecord kUlaz{.DeviceConfigID = "Ulaz",
                                .Memo = "Glavni ulaz\r\nsa dvorista",
                                .DeviceModel = "PELU-20USB",
                                .MaxKeys = 512,
                                .Mode = 1,
                                .OnTime = 655,
                                .MinOffTime = 864000};

// The key row n with its lower edge at bottom, as the report draws it.
QStringList keyRow(int n, int bottom)
{
    // A row is 5 high and its texts sit 1 above the lower edge. It takes eight operations, one
    // rectangle, four texts and three lines, and the paging test cuts rows out of a page in
    // eights.
    const int top = bottom - 5;
    return {QStringLiteral("rect 15 %1 195 %2 ffffff").arg(top).arg(bottom),
            QStringLiteral("text 16 %1 %2.").arg(bottom - 1).arg(n),
            QStringLiteral("text 27 %1 F6-%2-01").arg(bottom - 1).arg(n, 12, 10, QLatin1Char('0')),
            QStringLiteral("text 72 %1 %2").arg(bottom - 1).arg(n % 100),
            QStringLiteral("text 92 %1 Vlasnik %2").arg(bottom - 1).arg(n),
            QStringLiteral("line 25 %1 25 %2").arg(top).arg(bottom),
            QStringLiteral("line 70 %1 70 %2").arg(top).arg(bottom),
            QStringLiteral("line 90 %1 90 %2").arg(top).arg(bottom)};
}

TEST(ConfigurationReport, WithoutKeysTheHeadingSettingsAndColumnTitlesOnly)
{
    const ReportDocument report = ConfigurationReport(source(0, kUlaz));
    ASSERT_EQ(report.pages.size(), 1u);
    // These 26 operations come before the first key row, which is why the paging test looks for
    // row 1 at index 26.
    EXPECT_EQ(described(report.pages[0]), (QStringList{
                                              "rect 15 15 195 25 eeeeee",
                                              "text 85 23 IZVESTAJ bold 24",
                                              "text 162 24 12:34:56   31.01.2024",
                                              "text 15 32 Konfiguracija:",
                                              "text 40 32 Ulaz",
                                              "text 15 36 Opis:",
                                              "text 40 36 Glavni ulaz",
                                              "text 40 40 sa dvorista",
                                              "text 133 32 Model:",
                                              "text 165 32 PELU-20USB",
                                              "text 133 36 Max. kljuceva:",
                                              "text 165 36 512",
                                              "text 133 40 Nacin rada:",
                                              "text 165 40 Impulsni",
                                              "text 133 44 Vreme ukljucenosti:",
                                              "text 165 44 0:01:05.500",
                                              "text 133 48 Zastitna pauza:",
                                              "text 165 48 1dan i 0:00:00.000",
                                              "rect 15 60 195 65 eeeeee",
                                              "text 16 64 R.Br.",
                                              "text 27 64 ID kljuca",
                                              "text 72 64 Grupa",
                                              "text 92 64 Vlasnik kljuca",
                                              "line 25 60 25 65",
                                              "line 70 60 70 65",
                                              "line 90 60 90 65",
                                          }));
}

TEST(ConfigurationReport, FortyThreeRowsOnPageOneAndFiftyThreeOnEachFurtherPage)
{
    // The column titles end at 65 and the lowest edge is 280, so page 1 has room for (280 - 65) /
    // 5 = 43 rows; later pages start at 15 and hold (280 - 15) / 5 = 53. The cases lie on both
    // sides of each limit: 96 = 43 + 53 fits on two pages, 97 needs a third. 512 keys leave 512 -
    // 43 - 8 * 53 = 45 rows for page ten.
    const struct
    {
        int keys;
        std::vector<int> rowsPerPage;
    } cases[] = {{1, {1}},       {43, {43}},        {44, {43, 1}},
                 {96, {43, 53}}, {97, {43, 53, 1}}, {512, {43, 53, 53, 53, 53, 53, 53, 53, 53, 45}}};
    for (const auto &c : cases) {
        const ReportDocument report = ConfigurationReport(source(c.keys, kUlaz));
        ASSERT_EQ(report.pages.size(), c.rowsPerPage.size()) << c.keys << " keys";
        for (size_t page = 0; page < report.pages.size(); ++page) {
            const QStringList rows = described(report.pages[page]).filter(QRegularExpression("ffffff$"));
            EXPECT_EQ(rows.size(), c.rowsPerPage[page]) << c.keys << " keys, page " << page + 1;
        }
    }

    // Page 1 ends with row 43 at the lowest edge; page 2 starts with row 44 near the top and
    // repeats neither the heading nor the column titles.
    const ReportDocument report = ConfigurationReport(source(512, kUlaz));
    const QStringList first = described(report.pages[0]);
    EXPECT_EQ(first.mid(26, 8), keyRow(1, 70));
    EXPECT_EQ(first.mid(first.size() - 8), keyRow(43, 280));
    const QStringList second = described(report.pages[1]);
    EXPECT_EQ(second.size(), 53 * 8);
    EXPECT_EQ(second.mid(0, 8), keyRow(44, 20));
    EXPECT_EQ(second.mid(second.size() - 8), keyRow(96, 280));
    const QStringList last = described(report.pages[9]);
    // Row 512 is the 45th on its page, so its lower edge is 44 rows below that of the first one at
    // 20, which makes 240.
    EXPECT_EQ(last.mid(last.size() - 8), keyRow(512, 20 + 44 * 5));
}

TEST(ConfigurationReport, FourDescriptionLinesAtMost)
{
    ConfigurationRecord configuration = kUlaz;
    // CR LF, CR and LF each count as one break. A CR LF taken as two would leave an empty line
    // after jedan and push cetiri out of the four places.
    configuration.Memo = "jedan\r\ndva\rtri\ncetiri\r\npet\r\nsest";
    const QStringList texts = textsOf(ConfigurationReport(source(0, configuration)).pages[0]);
    EXPECT_EQ(texts.filter(QRegularExpression("^text 40 (36|40|44|48) ")),
              (QStringList{"text 40 36 jedan", "text 40 40 dva", "text 40 44 tri", "text 40 48 cetiri"}));
    EXPECT_TRUE(texts.filter("pet").isEmpty());
    EXPECT_TRUE(texts.filter("sest").isEmpty());
}

TEST(ConfigurationReport, TheModeTextAndTheLockOnTimeInEveryMode)
{
    // A missing mode reads like 0, and 255 reads like 1 and 2. The on time is printed for all of
    // them, also where the text is not Impulsni.
    const struct
    {
        std::optional<int> mode;
        QString text;
    } cases[] = {{0, "ukljuci/iskljuci"},
                 {1, "Impulsni"},
                 {2, "Impulsni"},
                 {255, "Impulsni"},
                 {std::nullopt, "ukljuci/iskljuci"}};
    for (const auto &c : cases) {
        ConfigurationRecord configuration = kUlaz;
        configuration.Mode = c.mode;
        configuration.OnTime = 3;
        const QStringList texts = textsOf(ConfigurationReport(source(0, configuration)).pages[0]);
        EXPECT_TRUE(texts.contains("text 165 40 " + c.text)) << c.mode.value_or(-1);
        EXPECT_TRUE(texts.contains("text 165 44 0:00:00.300")) << c.mode.value_or(-1);
    }
}

TEST(ConfigurationReport, EmptyFieldsPrintNothing)
{
    // The mode at 165 40 is left out of the list below, since a missing mode still prints a text.
    const ReportDocument report = ConfigurationReport(source(0, {}));
    const QStringList texts = textsOf(report.pages[0]);
    for (const char *at : {"text 40 32 ", "text 165 32 ", "text 165 36 ", "text 165 44 ", "text 165 48 "})
        EXPECT_TRUE(texts.contains(QString::fromLatin1(at))) << at;
    ConfigurationReportSource withKeys = source(1, {});
    withKeys.keys[0] = KeyRecord{};
    const QStringList operations = described(ConfigurationReport(withKeys).pages[0]);
    const qsizetype row = operations.indexOf("rect 15 65 195 70 ffffff");
    ASSERT_GT(row, 0);
    EXPECT_EQ(operations.mid(row + 1, 4), (QStringList{"text 16 69 1.", "text 27 69 ", "text 72 69 ", "text 92 69 "}));
}

TEST(FormatReportDuration, TimeOfDayMillisecondsAndDays)
{
    // 16777215 tenths are 1677721.5 seconds, or 19 days and 36121.5 seconds, which gives
    // 10:02:01.500. The word is dan for one day and dana for the larger counts here; below one day
    // the day part is absent. A negative value has its sign in front.
    const struct
    {
        qint64 tenths;
        QString text;
    } cases[] = {
        {0, "0:00:00.000"},
        {3, "0:00:00.300"},
        {15, "0:00:01.500"},
        {655, "0:01:05.500"},
        {863999, "23:59:59.900"},
        {864000, "1dan i 0:00:00.000"},
        {900000, "1dan i 1:00:00.000"},
        {1728000, "2dana i 0:00:00.000"},
        {12960000, "15dana i 0:00:00.000"},
        {16777215, "19dana i 10:02:01.500"},
        {-15, "-0:00:01.500"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatReportDuration(c.tenths, "H:mm:ss"), c.text) << c.tenths;
    // The hours follow the format given, and the milliseconds are added although the format names
    // none.
    EXPECT_EQ(FormatReportDuration(655, "HH:mm:ss"), "00:01:05.500");
}

} // namespace
} // namespace pelu::test
