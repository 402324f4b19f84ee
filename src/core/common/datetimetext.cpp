#include "datetimetext.h"

#include <QLocale>
#include <QRegularExpression>

namespace pelu {

namespace {

struct SystemFormats
{
    QLocale locale = QLocale::system();
    QString date = locale.dateFormat(QLocale::ShortFormat);
    QString time = timeWithoutZone(locale.timeFormat(QLocale::LongFormat));

    // The long time form keeps its hours, minutes and seconds; the zone ("t" ...) goes.
    static QString timeWithoutZone(QString format)
    {
        format.remove(QRegularExpression(QStringLiteral("\\s*t+")));
        return format.trimmed();
    }
};

const SystemFormats &systemFormats()
{
    static const SystemFormats formats;
    return formats;
}

} // namespace

QString systemDateTimeText(const QDateTime &moment)
{
    const SystemFormats &formats = systemFormats();
    return formats.locale.toString(moment.date(), formats.date) + QLatin1Char(' ') +
           formats.locale.toString(moment.time(), formats.time);
}

} // namespace pelu
