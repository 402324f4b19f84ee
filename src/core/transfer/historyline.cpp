/*
 * Reads a text file whole and hands its useful lines to a callback one by one; the returned text
 * is empty unless the file could not be opened.
 */
#include "historyline.h"

#include <QFile>
#include <QFileInfo>

namespace pelu {

QString ForEachLineOf(const QString &filePath, const std::function<void(const QByteArray &line)> &line)
{
    QFile file(filePath);
    if (!file.exists())
        return {};
    if (!QFileInfo(filePath).isFile() || !file.open(QIODevice::ReadOnly))
        return file.errorString();
    const QByteArray bytes = file.readAll();
    for (QByteArray text : bytes.split('\n')) {
        if (text.endsWith('\r'))
            text.chop(1);
        if (!text.isEmpty() && !text.startsWith('#'))
            line(text);
    }
    return {};
}

} // namespace pelu
