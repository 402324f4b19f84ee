/*
 * Answers the program's dialogs without a window: messages go to standard error, and each question
 * gets the answer fixed at construction, printed only when it is no.
 */
#include "printingdialogs.h"

#include <cstdio>

namespace pelu {

QString PrintingDialogs::forTerminal(const QString &text)
{
    QString lines = text;
    // The pair is replaced first; otherwise "\r\n" would become two line breaks.
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
    return lines;
}

void PrintingDialogs::message(Kind kind, const QString &text)
{
    const QString shown = kind == Kind::Error ? withClosingFullStop(text) : text;
    std::fprintf(stderr, "pelu-admin: %s\n", forTerminal(shown).toLocal8Bit().constData());
}

bool PrintingDialogs::confirm(const QString &text)
{
    if (!m_confirmations)
        std::fprintf(stderr, "pelu-admin: %s\n(odgovor: Ne)\n", forTerminal(text).toLocal8Bit().constData());
    return m_confirmations;
}

} // namespace pelu
