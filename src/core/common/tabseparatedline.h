#pragma once

#include <QByteArrayView>
#include <QStringList>
#include <optional>

namespace pelu {

// The fields of one line of the program's tab-separated text files (the change log, the write
// history); nothing when the line is not UTF-8 or its number of fields is outside fewest..most.
std::optional<QStringList> TabSeparatedFields(QByteArrayView line, qsizetype fewest, qsizetype most);

} // namespace pelu
