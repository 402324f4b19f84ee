#include "commandstreams.h"

namespace pelu {

void writeLine(QIODevice &stream, const QString &text)
{
    stream.write(text.toUtf8() + '\n');
}

void writeMessage(QIODevice &stream, const QString &text)
{
    QString lines = text;
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
    writeLine(stream, QStringLiteral("pelu-admin: ") + lines);
}

} // namespace pelu
