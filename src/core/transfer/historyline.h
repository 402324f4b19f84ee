#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

namespace pelu {

// The time of a line of the devices' text files (the write history, the device register).
inline const QString kHistoryTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// A value on one line between tabs: tabs and line breaks become blanks.
inline QString OneLineField(QString value)
{
    for (QChar &c : value) {
        if (c == u'\t' || c == u'\n' || c == u'\r')
            c = u' ';
    }
    return value;
}

// Calls line with each line of the text file that is neither empty nor a "#" comment, without its
// line end. A missing file has no lines; returns the reason when the file exists but cannot be read.
QString ForEachLineOf(const QString &filePath, const std::function<void(const QByteArray &line)> &line);

} // namespace pelu
