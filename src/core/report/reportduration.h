#pragma once

#include <QString>

namespace pelu {

// A time value in tenths of a second as the report prints it: the time of day in the given time
// format, a point and the milliseconds ("000" when none), with "1dan i " or "<d>dana i " in front
// from one day on. With the format "H:mm:ss", 655 gives 0:01:05.500 and 900000 gives
// 1dan i 1:00:00.000. A negative value is printed as its amount with a minus sign in front.
QString FormatReportDuration(qint64 tenthsOfSecond, const QString &timeFormat);

} // namespace pelu
