/*
 * Sends success texts to one stream, and warnings, errors and refused questions to the other.
 */
#include "printingdialogs.h"

#include "commandstreams.h"

namespace pelu {

void PrintingDialogs::message(Kind kind, const QString &text)
{
    if (kind == Kind::Information) {
        writeLines(m_information, text);
        return;
    }
    const QString shown = kind == Kind::Error ? withClosingFullStop(text) : text;
    writeMessage(m_err, shown);
}

bool PrintingDialogs::confirm(const QString &text)
{
    // Shown with its answer when refused; an accepted question passes silently.
    if (!m_confirmations)
        writeMessage(m_err, text + QStringLiteral("\r(odgovor: Ne)"));
    return m_confirmations;
}

} // namespace pelu
