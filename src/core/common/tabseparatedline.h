#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QStringEncoder>
#include <QStringList>
#include <optional>

namespace pelu {

// The fields of one line of the program's tab-separated text files (the change log, the write
// history); nothing when the line is not UTF-8 or its number of fields is outside fewest..most.
std::optional<QStringList> TabSeparatedFields(QByteArrayView line, qsizetype fewest, qsizetype most);

// Appends the text's UTF-8 to bytes in place, without a byte array of its own. utf8 is a stateless
// UTF-8 encoder.
void AppendUtf8(QByteArray &bytes, QStringEncoder &utf8, QStringView text);
// The same as one field of such a line: its tabs and line breaks become blanks.
void AppendField(QByteArray &bytes, QStringEncoder &utf8, QStringView text);

} // namespace pelu
