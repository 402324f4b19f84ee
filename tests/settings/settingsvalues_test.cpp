/*
 * Checks the functions that turn stored settings into text and keep typed times within limits,
 * without a window or a store. Times are whole tenths of a second; a Duration holds the same time
 * as days, hours, minutes, seconds and tenths. The cases sit in tables, and a failure names the
 * input of its case.
 */
#include "settingsvalues.h"

#include <gtest/gtest.h>

using namespace pelu;

namespace {

// The spaces that pad the labels are part of the expected text.
const QString kMode = QStringLiteral("Nacin rada:                   ");
const QString kOnTime = QStringLiteral("Vreme ukljucenosti:       ");
const QString kPause = QStringLiteral("Zastitna pauza:             ");

TEST(FormatDuration, BuildsTheTextFromTheParts)
{
    const struct
    {
        // For example 16777215 is 19 days (16416000) and 361215 tenths, which is 10:02:01.5. The
        // day part is left out below one day, and one day reads "dan" where the larger counts here
        // read "dana".
        qint64 tenths;
        const char *text;
    } cases[] = {
        {0, "00:00:00.000"},
        {3, "00:00:00.300"},
        {10, "00:00:01.000"},
        {655, "00:01:05.500"},
        {863999, "23:59:59.900"},
        {864000, "1dan  00:00:00.000"},
        {1728000, "2dana  00:00:00.000"},
        {12960000, "15dana  00:00:00.000"},
        {16777215, "19dana  10:02:01.500"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatDuration(c.tenths), QString::fromLatin1(c.text)) << c.tenths;
}

TEST(SplitDuration, SplitsAndJoinsBackEveryPart)
{
    const struct
    {
        qint64 tenths;
        // The parts run from days down to tenths: 655 is 65.5 s, so 1 minute, 5 seconds and 5
        // tenths.
        Duration parts;
    } cases[] = {
        {0, {0, 0, 0, 0, 0}},         {3, {0, 0, 0, 0, 3}},         {655, {0, 0, 1, 5, 5}},
        {863999, {0, 23, 59, 59, 9}}, {12960000, {15, 0, 0, 0, 0}}, {16777215, {19, 10, 2, 1, 5}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(SplitDuration(c.tenths), c.parts) << c.tenths;
        EXPECT_EQ(JoinDuration(c.parts), c.tenths) << c.tenths;
    }
}

TEST(SettingsLines, MainWindowLinesFromAStoredRow)
{
    const std::optional<int> empty;
    const struct
    {
        // An empty mode gives "Error!" but does not stop the lines after it, unlike an empty time.
        std::optional<int> mode, onTime, minOffTime;
        QStringList lines;
    } cases[] = {
        {0, 3, 10, {kMode + "Ukljuci/Iskljuci", kOnTime, kPause + "00:00:01.000"}},
        {1, 3, 10, {kMode + "Impulsni", kOnTime + "00:00:00.300", kPause + "00:00:01.000"}},
        {2, 655, 864000, {kMode + "Impulsni sa prekidom", kOnTime + "00:01:05.500", kPause + "1dan  00:00:00.000"}},
        {255, 3, 10, {kMode + "Impulsni sa prekidom", kOnTime + "00:00:00.300", kPause + "00:00:01.000"}},
        {empty, 3, 10, {kMode + "Error!", kOnTime + "00:00:00.300", kPause + "00:00:01.000"}},
        // An empty or negative time stops the lines there; mode 0 never reads its lock-on time.
        {1, empty, 10, {kMode + "Impulsni"}},
        {1, -5, 10, {kMode + "Impulsni"}},
        {1, 3, empty, {kMode + "Impulsni", kOnTime + "00:00:00.300"}},
        {0, empty, 10, {kMode + "Ukljuci/Iskljuci", kOnTime, kPause + "00:00:01.000"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SettingsLines(c.mode, c.onTime, c.minOffTime), c.lines) << c.mode.value_or(-1);
}

TEST(SettingsLines, ReadWindowNamesOnOffInEnglish)
{
    // The pause of 5 is printed as 0.5 s, so this text shows the value as given and not raised to
    // the editor's minimum of 1 s.
    EXPECT_EQ(DeviceSettingsLines(0, 3, 5), (QStringList{kMode + "On/Off", kOnTime, kPause + "00:00:00.500"}));
    EXPECT_EQ(DeviceSettingsLines(1, 3, 5)[0], kMode + "Impulsni");
    // Modes other than 0 and 1 read as impulse with interruption, here 7 and above 255.
    EXPECT_EQ(DeviceSettingsLines(7, 3, 5)[0], kMode + "Impulsni sa prekidom");
}

TEST(SettingsLimits, KeepEachGroupWithinItsRange)
{
    const struct
    {
        // One typed time goes through both limits. At 15 days the smaller parts are cleared for
        // both; the lowest lock-on time is 0.2 s and the lowest pause 1 s, so 0.9 s stays as a
        // lock-on time but becomes 1 s as a pause.
        Duration typed, onTime, minOffTime;
    } cases[] = {
        {{15, 5, 1, 2, 3}, {15, 0, 0, 0, 0}, {15, 0, 0, 0, 0}},
        {{0, 0, 0, 0, 1}, {0, 0, 0, 0, 2}, {0, 0, 0, 1, 0}},
        {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 2}, {0, 0, 0, 1, 0}},
        {{0, 0, 0, 0, 9}, {0, 0, 0, 0, 9}, {0, 0, 0, 1, 0}},
        {{0, 0, 0, 1, 5}, {0, 0, 0, 1, 5}, {0, 0, 0, 1, 5}},
        {{0, 0, 1, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 1, 0, 0}},
        {{14, 23, 59, 59, 9}, {14, 23, 59, 59, 9}, {14, 23, 59, 59, 9}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(LimitOnTime(c.typed), c.onTime) << JoinDuration(c.typed);
        EXPECT_EQ(LimitMinOffTime(c.typed), c.minOffTime) << JoinDuration(c.typed);
    }
}

} // namespace
