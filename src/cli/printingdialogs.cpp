#include "printingdialogs.h"

#include "commandstreams.h"

namespace pelu {

QString PrintingDialogs::forTerminal(const QString &text)
{
    QString lines = text;
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
    return lines;
}

void PrintingDialogs::message(Kind kind, const QString &text)
{
    const QString shown = kind == Kind::Error ? withClosingFullStop(text) : text;
    writeLine(m_err, QStringLiteral("pelu-admin: ") + forTerminal(shown));
}

bool PrintingDialogs::confirm(const QString &text)
{
    if (!m_confirmations)
        writeLine(m_err, QStringLiteral("pelu-admin: %1\n(odgovor: Ne)").arg(forTerminal(text)));
    return m_confirmations;
}

} // namespace pelu
