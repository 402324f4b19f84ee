/*
 * Turns a count of tenths of a second into report text, splitting off whole days and letting the
 * system locale format the remainder as a time of day.
 */
#include "reportduration.h"

#include <QLocale>
#include <QTime>

namespace pelu {

namespace {

constexpr qint64 TenthsPerDay = 864000;

} // namespace

QString FormatReportDuration(qint64 tenthsOfSecond, const QString &timeFormat)
{
    if (tenthsOfSecond < 0)
        return QLatin1Char('-') + FormatReportDuration(-tenthsOfSecond, timeFormat);
    const qint64 days = tenthsOfSecond / TenthsPerDay;
    const QTime timeOfDay = QTime::fromMSecsSinceStartOfDay(int(tenthsOfSecond % TenthsPerDay * 100));
    // Whole tenths make this 0 or 100 to 900, so only zero needs padding to three digits.
    const int milliseconds = timeOfDay.msec();
    const QString time = QLocale::system().toString(timeOfDay, timeFormat) + QLatin1Char('.') +
                         (milliseconds == 0 ? QStringLiteral("000") : QString::number(milliseconds));
    if (days == 0)
        return time;
    if (days == 1)
        return QStringLiteral("1dan i ") + time;
    return QString::number(days) + QStringLiteral("dana i ") + time;
}

} // namespace pelu
