#pragma once

#include <QDateTime>
#include <QString>

namespace pelu {

// A moment as the system shows it: its short date, a blank and its long time without the time
// zone (the copy header, the register's grid). The system's formats are read once per run.
QString systemDateTimeText(const QDateTime &moment);

// A moment as Serbian readers write it, the same under every locale: day.month.year. and the 24-hour
// time with seconds ("3.1.2027. 18:38:15"). Every date and time of the program's own texts (the
// recovery question, the store lock's holder, the write history, the register's grid) takes it.
QString dateTimeText(const QDateTime &moment);

// The system's short date, and its long time without the time zone.
QString systemDateText(const QDate &date);
QString systemTimeText(const QTime &time);
// The format of systemTimeText (hours, minutes and seconds as the system writes them).
const QString &systemTimeFormat();

} // namespace pelu
