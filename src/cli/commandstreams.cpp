/*
 * Writes text to a stream as UTF-8 lines.
 */
#include "commandstreams.h"

namespace pelu {

void writeLine(QIODevice &stream, const QString &text)
{
    stream.write(text.toUtf8() + '\n');
}

void writeLines(QIODevice &stream, const QString &text)
{
    QString lines = text;
    // The pair goes first; otherwise "\r\n" would turn into two line breaks.
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
    writeLine(stream, lines);
}

void writeMessage(QIODevice &stream, const QString &text)
{
    writeLines(stream, QStringLiteral("pelu-admin: ") + text);
}

} // namespace pelu
