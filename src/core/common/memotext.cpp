#include "memotext.h"

#include <QStringList>

namespace pelu {

namespace {

// A text cut at its line breaks: breaks[i] stands between lines[i] and lines[i + 1].
struct Lines
{
    QStringList lines;
    QStringList breaks;
};

Lines splitAtLineBreaks(const QString &text)
{
    Lines result;
    QString line;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n')) {
            line += c;
            continue;
        }
        const bool crLf = c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n');
        result.breaks << (crLf ? QStringLiteral("\r\n") : QString(c));
        if (crLf)
            ++i;
        result.lines << line;
        line.clear();
    }
    result.lines << line;
    return result;
}

} // namespace

QString memoTextForDisplay(const QString &stored)
{
    return splitAtLineBreaks(stored).lines.join(QLatin1Char('\n'));
}

QString memoTextForStore(const QString &shown, const QString &stored)
{
    const Lines before = splitAtLineBreaks(stored);
    const QStringList lines = shown.split(QLatin1Char('\n'));
    const qsizetype common = qMin(lines.size(), before.lines.size());
    qsizetype head = 0; // lines equal at the start
    while (head < common && lines[head] == before.lines[head])
        ++head;
    qsizetype tail = 0; // lines equal at the end, not counted in head
    while (tail < common - head && lines[lines.size() - 1 - tail] == before.lines[before.lines.size() - 1 - tail])
        ++tail;

    const qsizetype shift = before.lines.size() - lines.size(); // old position of a line of the tail
    QString result = lines.first();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // The break before line i is kept when it stood after an unchanged line of the start, or
        // before an unchanged line of the end.
        const qsizetype oldBreak = i - 1 + shift;
        if (i - 1 < head && i - 1 < before.breaks.size())
            result += before.breaks[i - 1];
        else if (i >= lines.size() - tail && oldBreak >= 0)
            result += before.breaks[oldBreak];
        else
            result += QStringLiteral("\r\n");
        result += lines[i];
    }
    return result;
}

} // namespace pelu
