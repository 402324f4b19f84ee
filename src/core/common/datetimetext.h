#pragma once

#include <QDateTime>
#include <QString>

namespace pelu {

// A moment as the system shows it: its short date, a blank and its long time without the time
// zone (the copy header, the register's grid). The system's formats are read once per run.
QString systemDateTimeText(const QDateTime &moment);

} // namespace pelu
