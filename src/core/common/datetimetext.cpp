/*
 * Turns dates and times into text in two ways: with formats taken from the system's locale, which
 * all the system functions share through one object, and with a fixed pattern that no locale
 * changes.
 */
#include "datetimetext.h"

#include <QLocale>
#include <QRegularExpression>

namespace pelu {

namespace {

struct SystemFormats
{
    // Declared first because the two formats below are initialised from it.
    QLocale locale = QLocale::system();
    QString date = locale.dateFormat(QLocale::ShortFormat);
    QString time = timeWithoutZone(locale.timeFormat(QLocale::LongFormat));

    // The long time form keeps its hours, minutes and seconds; the zone ("t" ...) goes.
    static QString timeWithoutZone(QString format)
    {
        // "HH:mm:ss t" becomes "HH:mm:ss"; with the zone in front, the blank left behind goes by
        // trimming.
        format.remove(QRegularExpression(QStringLiteral("\\s*t+")));
        return format.trimmed();
    }
};

const SystemFormats &systemFormats()
{
    // Built at the first call; a later change of the system's formats is not seen.
    static const SystemFormats formats;
    return formats;
}

} // namespace

QString systemDateTimeText(const QDateTime &moment)
{
    return systemDateText(moment.date()) + QLatin1Char(' ') + systemTimeText(moment.time());
}

QString dateTimeText(const QDateTime &moment)
{
    return moment.toString(QStringLiteral("d.M.yyyy. H:mm:ss"));
}

QString systemDateText(const QDate &date)
{
    const SystemFormats &formats = systemFormats();
    return formats.locale.toString(date, formats.date);
}

QString systemTimeText(const QTime &time)
{
    const SystemFormats &formats = systemFormats();
    return formats.locale.toString(time, formats.time);
}

const QString &systemTimeFormat()
{
    return systemFormats().time;
}

} // namespace pelu
