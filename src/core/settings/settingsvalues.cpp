/*
 * Converts time settings between tenths of a second and separate parts, words them with the mode
 * as display lines, and limits edited values. Both line builders share the labels and helpers, but
 * stored values are optional and checked first, while device values are printed as given. The
 * limits work directly on the parts, without joining them into a total.
 */
#include "settingsvalues.h"

namespace pelu {

namespace {

const QString kModeLabel = QStringLiteral("Nacin rada:                   ");
const QString kOnTimeLabel = QStringLiteral("Vreme ukljucenosti:       ");
const QString kMinOffTimeLabel = QStringLiteral("Zastitna pauza:             ");

QString twoDigits(int value)
{
    return QString::number(value).rightJustified(2, QLatin1Char('0'));
}

QString onTimeLine(int mode, qint64 onTime)
{
    // On/off mode shows no duration, so the label stands alone and onTime is ignored.
    return mode == ModeOnOff ? kOnTimeLabel : kOnTimeLabel + FormatDuration(onTime);
}

QString minOffTimeLine(qint64 minOffTime)
{
    return kMinOffTimeLabel + FormatDuration(minOffTime);
}

QString modeWord(int mode, const QString &onOffWord)
{
    if (mode == ModeOnOff)
        return onOffWord;
    if (mode == ModeImpulse)
        return QStringLiteral("Impulsni");
    return QStringLiteral("Impulsni sa prekidom");
}

// A stored time value that can be shown: present and not negative.
bool showableTime(std::optional<int> value)
{
    return value && *value >= 0;
}

} // namespace

Duration SplitDuration(qint64 v)
{
    Duration d;
    // Each part is the total in its own unit, modulo the next larger one; days have no modulo.
    // 900000 is 25 hours, which gives 1 day and 1 hour.
    d.tenths = int(v % 10);
    d.seconds = int(v / 10 % 60);
    d.minutes = int(v / 600 % 60);
    d.hours = int(v / 36000 % 24);
    d.days = int(v / 864000);
    return d;
}

qint64 JoinDuration(const Duration &d)
{
    return d.tenths + 10LL * d.seconds + 600LL * d.minutes + 36000LL * d.hours + 864000LL * d.days;
}

QString FormatDuration(qint64 tenthsOfSecond)
{
    const Duration d = SplitDuration(tenthsOfSecond);
    QString text = twoDigits(d.hours) + QLatin1Char(':') + twoDigits(d.minutes) + QLatin1Char(':') +
                   twoDigits(d.seconds) + QLatin1Char('.') + QString::number(d.tenths) + QStringLiteral("00");
    if (d.days >= 1)
        text = QString::number(d.days) + (d.days == 1 ? QStringLiteral("dan  ") : QStringLiteral("dana  ")) + text;
    return text;
}

QStringList SettingsLines(std::optional<int> mode, std::optional<int> onTime, std::optional<int> minOffTime)
{
    const int modeValue = mode.value_or(-1);
    QStringList lines{kModeLabel +
                      (mode ? modeWord(modeValue, QStringLiteral("Ukljuci/Iskljuci")) : QStringLiteral("Error!"))};
    // In on/off mode onTime is not examined, so an empty or negative one does not end the list
    // before the pause line.
    if (mode == ModeOnOff)
        lines << kOnTimeLabel;
    else if (showableTime(onTime))
        lines << onTimeLine(modeValue, *onTime);
    else
        return lines;
    if (showableTime(minOffTime))
        lines << minOffTimeLine(*minOffTime);
    return lines;
}

QStringList DeviceSettingsLines(int mode, qint64 onTime, qint64 minOffTime)
{
    return {kModeLabel + modeWord(mode, QStringLiteral("On/Off")), onTimeLine(mode, onTime),
            minOffTimeLine(minOffTime)};
}

namespace {

Duration limitToFifteenDays(Duration d)
{
    // At 15 days the smaller parts are dropped, since 15 days and 3 hours would exceed the limit.
    if (d.days >= DurationPartMaximum.days)
        return Duration{DurationPartMaximum.days, 0, 0, 0, 0};
    return d;
}

bool belowOneSecond(const Duration &d)
{
    return d.days == 0 && d.hours == 0 && d.minutes == 0 && d.seconds == 0;
}

} // namespace

Duration LimitOnTime(Duration d)
{
    d = limitToFifteenDays(d);
    if (belowOneSecond(d) && d.tenths < MinOnTime)
        d.tenths = MinOnTime;
    return d;
}

Duration LimitMinOffTime(Duration d)
{
    d = limitToFifteenDays(d);
    // The tenths are cleared along with the raise; otherwise 0.9 s would become 1.9 s instead of
    // 1.0 s.
    if (belowOneSecond(d)) {
        d.tenths = 0;
        d.seconds = 1;
    }
    return d;
}

} // namespace pelu
